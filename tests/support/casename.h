#pragma once
// Names for the cases of a parameterised test, so that ctest lists what each one is rather
// than the bytes GoogleTest prints for a struct: pass CaseName(f) as the last argument of
// INSTANTIATE_TEST_SUITE_P, where f gives a case's label. Letters and digits stay, anything
// else becomes "_"; labels must differ between the cases of one suite.

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace orvika::test {

inline std::string CaseIdentifier(const QString& label) {
    std::string out;
    for (const QChar c : label)
        out += (c.isLetterOrNumber() && c.unicode() < 128) ? char(c.unicode()) : '_';
    return out.empty() ? std::string("_") : out;
}

template <class Label> auto CaseName(Label label) {
    return [label](const auto& info) { return CaseIdentifier(label(info.param)); };
}

} // namespace orvika::test
