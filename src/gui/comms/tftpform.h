#pragma once
// The small window shown while one file goes to or comes from the FTP server: the file
// name, a bar and a status bar with the byte count and the connection state.

#include "comms/ftptransfer.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace orvika::gui::comms {

class TFTPform : public QWidget, public orvika::core::comms::TransferView {
    Q_OBJECT
public:
    explicit TFTPform(QWidget* parent = nullptr);

    void begin(const QString& caption, const QString& fileName) override;
    void setMaximum(qint64 bytes) override;
    void setState(const QString& text) override;
    void setBytes(qint64 bytes) override;
    void end() override;
    bool cancelRequested() override { return m_cancel; }

    QString fileText() const;
    QString bytesText() const;
    QString stateText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_ftpfil;
    QProgressBar* m_progressBar1;
    QStatusBar* m_statusBar1;
    QLabel* m_panel0;
    QLabel* m_panel1;
    int m_shift = 0; // bytes are shown in units of 2^shift when the file is larger than int
    bool m_cancel = false;
};

// The transfers show this window from now on.
void InstallTransferWindow();

} // namespace orvika::gui::comms
