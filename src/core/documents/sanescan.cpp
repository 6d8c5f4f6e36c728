/*
 * Reaches the scanner through short SANE sessions: each public call starts the library, does its
 * work and shuts it down on return, so no handle or device list outlives the call. ScanDevices
 * copies what SANE lists into Qt strings. ScanImage opens one device, collects each frame's bytes
 * in memory and converts them to 8-bit colour values in a single image. When a step fails, its
 * message goes to the caller's error string and the result is an empty list or a null image.
 */
#include "sanescan.h"

#include <sane/sane.h>

#include <QByteArray>
#include <vector>

namespace orvika::core::documents {

namespace {

// sane_init and sane_exit around each use: the library then holds no device between scans.
class Session {
public:
    Session() { m_status = sane_init(nullptr, nullptr); }
    // Only a successful sane_init is paired with sane_exit.
    ~Session() {
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    bool ok() const { return m_status == SANE_STATUS_GOOD; }
    SANE_Status status() const { return m_status; }

private:
    SANE_Status m_status;
};

QString text(SANE_Status s) {
    return QString::fromLocal8Bit(sane_strstatus(s));
}

// Callers may pass null. Success writes nothing, so a message left in the string from an earlier
// call stays there.
void setError(QString* error, const QString& what) {
    if (error)
        *error = what;
}

} // namespace

QList<ScanDevice> ScanDevices(QString* error) {
    QList<ScanDevice> out;
    Session session;
    if (!session.ok()) {
        setError(error, QStringLiteral("SANE: ") + text(session.status()));
        return out;
    }
    const SANE_Device** list = nullptr;
    const SANE_Status s = sane_get_devices(&list, SANE_FALSE);
    if (s != SANE_STATUS_GOOD || !list) {
        setError(error, QStringLiteral("SANE: ") + text(s));
        return out;
    }
    // A null pointer ends the list. SANE owns it and its strings only until sane_exit, so they are
    // copied while the session lives.
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* d = list[i];
        out.append({QString::fromLocal8Bit(d->name),
                    QStringLiteral("%1 %2 (%3)")
                        .arg(QString::fromLocal8Bit(d->vendor), QString::fromLocal8Bit(d->model),
                             QString::fromLocal8Bit(d->type))});
    }
    return out;
}

QImage ScanImage(const QString& device, QString* error) {
    Session session;
    if (!session.ok()) {
        setError(error, QStringLiteral("SANE: ") + text(session.status()));
        return {};
    }
    SANE_Handle h = nullptr;
    const QByteArray name = device.toLocal8Bit();
    SANE_Status s = sane_open(name.constData(), &h);
    if (s != SANE_STATUS_GOOD) {
        setError(error, QStringLiteral("Kan ikke åpne skanneren %1: %2").arg(device, text(s)));
        return {};
    }
    // Declared after the session and so destroyed before it: every return below cancels the scan
    // and closes the handle while SANE is still running.
    struct Close {
        SANE_Handle h;
        ~Close() {
            sane_cancel(h);
            sane_close(h);
        }
    } close{h};

    QImage image;
    bool last = false;
    // A scanner may give the colours one frame at a time; each frame fills its channel.
    while (!last) {
        s = sane_start(h);
        if (s != SANE_STATUS_GOOD) {
            setError(error, QStringLiteral("Skanningen kunne ikke starte: %1").arg(text(s)));
            return {};
        }
        // Asked after sane_start, because before it the values are only an estimate of the coming
        // frame.
        SANE_Parameters p{};
        s = sane_get_parameters(h, &p);
        if (s != SANE_STATUS_GOOD || p.bytes_per_line <= 0 || p.pixels_per_line <= 0 ||
            (p.depth != 1 && p.depth != 8 && p.depth != 16)) {
            setError(error, QStringLiteral("Skanneren gir et bildeformat som ikke kan leses."));
            return {};
        }
        last = p.last_frame;
        std::vector<unsigned char> data;
        // SANE gives -1 lines when the height is not known beforehand; at least one line is then
        // reserved and the vector grows as data comes.
        data.reserve(size_t(p.bytes_per_line) * size_t(std::max(p.lines, 1)));
        unsigned char buffer[32768];
        for (;;) {
            SANE_Int len = 0;
            s = sane_read(h, buffer, sizeof buffer, &len);
            if (s == SANE_STATUS_EOF)
                break;
            if (s != SANE_STATUS_GOOD) {
                setError(error, QStringLiteral("Skanningen stoppet: %1").arg(text(s)));
                return {};
            }
            data.insert(data.end(), buffer, buffer + len);
            // The limit holds for one frame, as the vector is new for each.
            if (data.size() > size_t(512) * 1024 * 1024) {
                setError(error, QStringLiteral("Skanningen er for stor."));
                return {};
            }
        }
        // The height comes from the bytes received, not from p.lines. An incomplete last line is
        // dropped: 250 bytes at 100 a line give 2 lines.
        const int lines = int(data.size() / size_t(p.bytes_per_line));
        const int w = p.pixels_per_line;
        if (lines <= 0) {
            setError(error, QStringLiteral("Skanneren sendte ikke noe bilde."));
            return {};
        }
        // The first frame fixes the picture's size; the loops below clip later frames to it.
        if (image.isNull())
            image = QImage(w, lines, QImage::Format_RGB32);
        const int channel = p.format == SANE_FRAME_RED     ? 0
                            : p.format == SANE_FRAME_GREEN ? 1
                            : p.format == SANE_FRAME_BLUE  ? 2
                                                           : -1;
        const int samples = p.format == SANE_FRAME_RGB ? 3 : 1;
        for (int y = 0; y < std::min(lines, image.height()); ++y) {
            const unsigned char* row = data.data() + size_t(y) * size_t(p.bytes_per_line);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < std::min(w, image.width()); ++x) {
                int v[3] = {0, 0, 0};
                for (int c = 0; c < samples; ++c) {
                    // Counts samples, not bytes. At depth 1 in a grey frame, x = 10 reads byte 1
                    // with mask 0x20. At depth 16 only the high byte is kept, and its place
                    // follows the machine's byte order.
                    const int i = x * samples + c;
                    if (p.depth == 1)
                        v[c] = (row[i / 8] & (0x80 >> (i % 8))) ? 0 : 255; // 1 is black
                    else if (p.depth == 8)
                        v[c] = row[i];
                    else
                        v[c] = row[2 * i + (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0)];
                }
                if (samples == 3)
                    out[x] = qRgb(v[0], v[1], v[2]);
                else if (channel < 0)
                    out[x] = qRgb(v[0], v[0], v[0]);
                else {
                    // The other two channels are kept, so the colour frames may come in any order.
                    int rgb[3] = {qRed(out[x]), qGreen(out[x]), qBlue(out[x])};
                    rgb[channel] = v[0];
                    out[x] = qRgb(rgb[0], rgb[1], rgb[2]);
                }
            }
        }
    }
    return image;
}

} // namespace orvika::core::documents
