#pragma once
// Readable failures: GoogleTest shows a QString as its text in quotes instead of its bytes.
// The one definition for every test; include it rather than writing another.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
