// The application object: shows an error that escapes an event handler in a message box and
// carries on, instead of letting it unwind through Qt.
#pragma once

#include <QApplication>
#include <QTranslator>
#include <exception>
#include <filesystem>

namespace kestrova {

class KestrovaApplication : public QApplication {
  public:
    KestrovaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The standard error box; `error` null stands for something thrown that is not a std::exception
// (shown with an empty message).
void ShowException(const std::exception* error);

// Loads Qt's Japanese texts for the standard buttons and dialogs into `translator` and installs
// it, when the translation is there (the program folder's own copy first). The translator must
// outlive its use.
void InstallJapaneseTranslation(QTranslator& translator,
                                const std::filesystem::path& programFolder);

}  // namespace kestrova
