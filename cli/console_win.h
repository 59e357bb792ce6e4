// The Windows console for kestrova-fetch: UTF-8 output, so Japanese messages and progress read
// correctly, and the escape sequences the progress line uses; both restored at the end.
#pragma once

namespace kestrova {

class Utf8Console {
  public:
    Utf8Console();   // switches the console (when there is one) to UTF-8 output
    ~Utf8Console();  // restores the code page and modes it found
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

  private:
    unsigned int savedOutputCodePage_ = 0;
    unsigned long savedOutputMode_ = 0;
    bool restoreMode_ = false;
};

}  // namespace kestrova
