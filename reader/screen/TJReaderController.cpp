#include "reader/screen/TJReaderController.h"

void TJReaderController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(m_book && m_book->book_name ? *m_book->book_name : std::string());
}
