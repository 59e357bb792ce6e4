// Keeps libxlsxwriter's own "[ERROR][./src/packager.c:…]" lines off the user's terminal while it
// writes a workbook: its error code says what went wrong, in the run's words. The run's own
// messages still show. One half per platform (library_messages_posix.cpp, _win.cpp).
#pragma once

#include <cstdio>

namespace kestrova {

class LibraryMessagesSilenced {
  public:
    LibraryMessagesSilenced();
    ~LibraryMessagesSilenced();
    LibraryMessagesSilenced(const LibraryMessagesSilenced&) = delete;
    LibraryMessagesSilenced& operator=(const LibraryMessagesSilenced&) = delete;

  private:
    std::FILE* sink_ = nullptr;
    std::FILE* saved_ = nullptr;
};

}  // namespace kestrova
