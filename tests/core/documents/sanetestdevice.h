#pragma once
// A SANE configuration folder that names only the "test" backend, with the test device set
// to grey, 8 bits, 80 x 100 mm at 50 dpi; SANE_CONFIG_DIR points at it while the object lives.

#include <QFile>
#include <QTemporaryDir>

namespace orvika::test {

class SaneTestDevice {
public:
    SaneTestDevice() {
        write(QStringLiteral("dll.conf"), "test\n");
        write(QStringLiteral("test.conf"),
              "number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\n"
              "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\n"
              "resolution_quant 1.0\nresolution 50.0\ntest-picture \"Color pattern\"\n"
              "invert-endianess false\nread-limit false\nread-limit-size 1\nread-delay false\n"
              "read-delay-duration 1000\nread-status-code \"Default\"\nfuzzy-parameters false\n"
              "ppl-loss 0\nnon-blocking false\nselect-fd false\nenable-test-options false\n"
              "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\n"
              "br_x 80.0\nbr_y 100.0\n");
        m_old = qgetenv("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_dir.path()));
    }
    ~SaneTestDevice() {
        if (m_old.isEmpty())
            qunsetenv("SANE_CONFIG_DIR");
        else
            qputenv("SANE_CONFIG_DIR", m_old);
    }
    SaneTestDevice(const SaneTestDevice&) = delete;
    SaneTestDevice& operator=(const SaneTestDevice&) = delete;

private:
    void write(const QString& name, const char* text) {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace orvika::test
