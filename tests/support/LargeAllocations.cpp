#include "tests/support/LargeAllocations.h"

#if defined(FOLVANE_ADDRESS_SANITIZER)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace test {

namespace {

thread_local LargeAllocations* t_counting = nullptr;

#if defined(FOLVANE_ADDRESS_SANITIZER)
void onMalloc(const volatile void*, std::size_t size) { LargeAllocations::note(size); }
void onFree(const volatile void*) {}

// The runtime keeps a few hook pairs for the process's life: one is installed, once.
bool installHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
}
#else
bool installHooks() { return false; }
#endif

} // namespace

void LargeAllocations::note(std::size_t size)
{
    for (LargeAllocations* counter = t_counting; counter; counter = counter->m_outer)
        if (size >= counter->m_atLeast) ++counter->m_count;
}

LargeAllocations::LargeAllocations(std::size_t atLeast) : m_atLeast(atLeast), m_outer(t_counting)
{
    installHooks();
    t_counting = this;
}

LargeAllocations::~LargeAllocations() { t_counting = m_outer; }

bool LargeAllocations::available() { return installHooks(); }

} // namespace test
