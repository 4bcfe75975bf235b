#pragma once
// A products request of the in-app purchase stand-in: asks the store for the products
// of a set of identifiers and answers its weak delegate once, on the main run loop,
// with the known ones (or with an error when StoreSimulation makes it fail). The
// request keeps itself alive until it has answered. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/kits/PaymentQueue.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kits {

class ProductsRequest;

struct ProductsResponse {
    std::vector<Product> products;
    std::vector<std::string> invalidProductIdentifiers;
};

class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(ProductsRequest& request, const ProductsResponse& response) = 0;
    virtual void requestDidFailWithError(ProductsRequest&, const std::string& /*error*/) {}
};

class ProductsRequest : public std::enable_shared_from_this<ProductsRequest> {
    struct Passkey {};

public:
    static constexpr const char* kUnreachableError = "无法连接到 App Store";

    static std::shared_ptr<ProductsRequest> initWithProductIdentifiers(std::set<std::string> identifiers);
    ProductsRequest(Passkey, std::set<std::string> identifiers) : m_identifiers(std::move(identifiers)) {}

    std::weak_ptr<ProductsRequestDelegate> delegate;
    void start();
    void cancel() { kMainQueue.check(); m_cancelled = true; }

private:
    std::set<std::string> m_identifiers;
    bool m_cancelled = false;
    static constexpr ns::MainQueueChecker kMainQueue{"ProductsRequest"};
};

} // namespace kits
