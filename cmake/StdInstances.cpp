// The standard library's instances that the tests' programs spend most of their time in
// (the string's members and the shared pointers' counts), instantiated whole for the test
// build's object that comes first in each of its links (cmake/Folvane.cmake says why,
// docs/build-and-test-times.md what it saves).
#include <memory>
#include <string>

template class std::__cxx11::basic_string<char>;
template class std::_Sp_counted_base<__gnu_cxx::_S_atomic>;
template class std::__shared_count<__gnu_cxx::_S_atomic>;
