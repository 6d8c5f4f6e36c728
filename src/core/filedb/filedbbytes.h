#pragma once
// Byte-level helpers for the database file: little-endian integers, short texts
// (a length byte and a fixed capacity, Windows-1252) and date-times as days since
// 30 December 1899.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtEndian>
#include <cstring>

namespace orvika::core::filedb {

inline qint32 GetI32(const quint8* p) {
    return qFromLittleEndian<qint32>(p);
}
inline quint16 GetU16(const quint8* p) {
    return qFromLittleEndian<quint16>(p);
}
inline void PutI32(quint8* p, qint32 v) {
    qToLittleEndian<qint32>(v, p);
}
inline void PutU16(quint8* p, quint16 v) {
    qToLittleEndian<quint16>(v, p);
}
inline double GetF64(const quint8* p) {
    const quint64 u = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
inline void PutF64(quint8* p, double d) {
    quint64 u;
    std::memcpy(&u, &d, sizeof u);
    qToLittleEndian<quint64>(u, p);
}

// The text of a short text of the given capacity; a length byte beyond the capacity is
// read as the capacity, so a damaged field never reaches past its own bytes.
QByteArray GetShortBytes(const quint8* p, int capacity);
QString GetShortText(const quint8* p, int capacity);
// Writes length byte and text cut to the capacity; the rest of the field is zeroed.
void PutShortBytes(quint8* p, int capacity, const QByteArray& bytes);
void PutShortText(quint8* p, int capacity, const QString& text);

// Windows-1252, as every text of the file is stored.
QByteArray FileText(const QString& text);
QString FromFileText(const QByteArray& bytes);

double DateTimeToDays(const QDateTime& dt);
// Invalid for values that are not a date in the years 1 to 9999.
QDateTime DaysToDateTime(double days);

// Real numbers of the older formats a foreign writer may have used.
double Real48ToDouble(const quint8* p);
double Extended80ToDouble(const quint8* p);

} // namespace orvika::core::filedb
