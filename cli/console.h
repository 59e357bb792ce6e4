// The console the command writes to, made ready for the run and put back as it was at the end.
#pragma once

#include <memory>

namespace kestrova {

class CommandConsole {
  public:
    // On Windows: UTF-8 output, so Japanese messages and progress read correctly, the escape
    // sequences the progress line uses, and a standard output that keeps a CSV's CR LF as
    // written. A terminal elsewhere needs nothing.
    CommandConsole();
    ~CommandConsole();  // restores what it changed
    CommandConsole(const CommandConsole&) = delete;
    CommandConsole& operator=(const CommandConsole&) = delete;

  private:
    struct Saved;  // what the constructor found, for the destructor
    std::unique_ptr<Saved> saved_;
};

}  // namespace kestrova
