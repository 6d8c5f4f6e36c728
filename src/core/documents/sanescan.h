#pragma once
// Scanning without an outside program, through SANE: the devices it finds and one picture
// from the chosen one.

#include <QImage>
#include <QList>
#include <QString>

namespace orvika::core::documents {

struct ScanDevice {
    QString name;  // what SANE opens it by ("test:0", "genesys:libusb:001:004")
    QString label; // vendor, model and kind, for the user
};

// The devices on this machine (and those its SANE configuration names on the network).
QList<ScanDevice> ScanDevices(QString* error = nullptr);

// One scan with the device's present settings; null with `error` set when it fails.
QImage ScanImage(const QString& device, QString* error = nullptr);

} // namespace orvika::core::documents
