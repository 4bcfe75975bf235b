#include "tests/support/TempSandbox.h"

#include "core/TJUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace test {

namespace {

void loadStoresAgain()
{
    ns::UserDefaults::resetStandard();
    TJUserDefaults::resetShareInstance();
}

} // namespace

TempSandbox::TempSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "folvane-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("TempSandbox: cannot make a temporary folder");
    m_root = pattern;
    ns::Sandbox::setDataRoot(m_root);
    loadStoresAgain();
}

TempSandbox::~TempSandbox()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    // The stores keep this root's values in memory until the next sandbox loads them
    // again; loading here would make the removed folders anew.
}

} // namespace test
