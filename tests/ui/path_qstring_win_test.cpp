// Windows: a file name may hold UTF-16 that is not valid Unicode (an unpaired surrogate); the
// crossing keeps it, where a round trip through UTF-8 would not.
#include <gtest/gtest.h>

#include <QString>
#include <iterator>
#include <string>

#include "ui/path_qstring.h"

namespace kestrova::test {
namespace {

TEST(PathQStringWinTest, AnUnpairedSurrogateSurvives) {
    const char16_t units[] = {u'C', u':', u'\\', u'a', 0xD800, u'b', u'.', u'c', u's', u'v'};
    const QString name = QString::fromUtf16(units, std::size(units));
    EXPECT_EQ(PathFromQString(name).native(), std::wstring(units, units + std::size(units)));
    EXPECT_EQ(QStringFromPath(PathFromQString(name)), name);
}

}  // namespace
}  // namespace kestrova::test
