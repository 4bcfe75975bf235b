/*
 * Answers a request for products from the StoreSimulation settings, on a later turn of the main
 * queue. The settings, the cancel flag and the delegate are read when the block runs, so a change
 * made after start() still counts; the delegate then gets either an error or a response.
 */
#include "platform/kits/ProductsRequest.h"

#include "platform/foundation/Dispatch.h"

namespace kits {

std::shared_ptr<ProductsRequest> ProductsRequest::initWithProductIdentifiers(std::set<std::string> identifiers)
{
    kMainQueue.check();
    return std::make_shared<ProductsRequest>(Passkey{}, std::move(identifiers));
}

void ProductsRequest::start()
{
    kMainQueue.check();
    // The store answers later, never inside start(); the block keeps the request alive.
    ns::DispatchQueue::main()->async([self = shared_from_this()] {
        if (self->m_cancelled) return;
        auto delegate = self->delegate.lock();
        if (!delegate) return;
        if (StoreSimulation::productsRequestFails()) {
            delegate->requestDidFailWithError(*self, kUnreachableError);
            return;
        }
        ProductsResponse response;
        // An identifier lands in one list or the other: with only "a" known, asking for "a" and
        // "b" gives one product and one invalid identifier.
        for (const auto& identifier : self->m_identifiers) {
            if (auto product = StoreSimulation::product(identifier)) {
                response.products.push_back(*product);
            } else {
                response.invalidProductIdentifiers.push_back(identifier);
            }
        }
        delegate->productsRequestDidReceiveResponse(*self, response);
    });
}

} // namespace kits
