#pragma once
// The child widget of that object name, as the tests look controls up; a missing one fails
// the test at the look-up (and gives null).

#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvika::test {

template <typename W> W* child(QWidget& w, const char* name) {
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace orvika::test
