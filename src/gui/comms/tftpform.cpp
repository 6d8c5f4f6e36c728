/*
 * Shows the progress of one file transfer through the TransferView calls. The order is begin, then
 * setMaximum, which fixes the scale of the bar, then setBytes and setState as data moves, and end
 * to hide the window. Changed widgets are redrawn with repaint(), which paints at once instead of
 * waiting for the event loop. Closing the window only raises a flag that the transfer reads
 * through cancelRequested.
 */
#include "tftpform.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orvika::gui::comms {

TFTPform::TFTPform(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Dialog) {
    setObjectName(QStringLiteral("FTPform"));
    // The window appears without taking the keyboard focus from the one being worked in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* lay = new QVBoxLayout(this);
    m_ftpfil = new QLabel(this);
    m_ftpfil->setObjectName(QStringLiteral("ftpfil"));
    m_ftpfil->setAlignment(Qt::AlignCenter);
    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setTextVisible(false);
    m_statusBar1 = new QStatusBar(this);
    m_statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar1->setSizeGripEnabled(false);
    m_panel0 = new QLabel(QStringLiteral("0"), m_statusBar1);
    m_panel0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_panel0->setMinimumWidth(60);
    m_panel1 = new QLabel(QStringLiteral("Klar"), m_statusBar1);
    m_panel1->setMinimumWidth(50);
    m_statusBar1->addWidget(m_panel0);
    m_statusBar1->addWidget(m_panel1, 1);
    lay->addWidget(m_ftpfil);
    lay->addWidget(m_progressBar1);
    lay->addWidget(m_statusBar1);
    resize(320, 110);
}

void TFTPform::begin(const QString& caption, const QString& fileName) {
    setWindowTitle(caption);
    m_ftpfil->setText(fileName);
    show();
    repaint();
}

// QProgressBar counts in int, so larger sizes are halved until they fit: 5000000000 bytes needs a
// shift of 2 and gives a maximum of 1250000000. A size of 0 makes both ends of the range 0, which
// Qt draws as a busy bar.
void TFTPform::setMaximum(qint64 bytes) {
    m_shift = 0;
    while ((bytes >> m_shift) > INT_MAX)
        ++m_shift;
    m_progressBar1->setValue(0);
    m_progressBar1->setMaximum(static_cast<int>(bytes >> m_shift));
    m_progressBar1->repaint();
}

void TFTPform::setState(const QString& text) {
    m_panel1->setText(text);
    m_panel1->repaint();
}

void TFTPform::setBytes(qint64 bytes) {
    // Uses the shift from setMaximum. QProgressBar ignores a value above its maximum, so the cut
    // to maximum() lets the bar fill up when more bytes arrive than announced. The label below
    // shows the unscaled count.
    m_progressBar1->setValue(
        static_cast<int>(qMin<qint64>(bytes >> m_shift, m_progressBar1->maximum())));
    m_panel0->setText(QString::number(bytes));
    m_progressBar1->repaint();
    m_panel0->repaint();
}

void TFTPform::end() {
    hide();
}

void TFTPform::closeEvent(QCloseEvent* event) {
    // Closing the window while a file is on its way stops the transfer.
    m_cancel = true;
    // Ignoring the event keeps the window up until end() hides it. m_cancel is not set back, so a
    // form serves one transfer; the factory below builds a new one on each call.
    event->ignore();
}

QString TFTPform::fileText() const {
    return m_ftpfil->text();
}
QString TFTPform::bytesText() const {
    return m_panel0->text();
}
QString TFTPform::stateText() const {
    return m_panel1->text();
}

void InstallTransferWindow() {
    orvika::core::comms::SetTransferViewFactory([] { return std::make_unique<TFTPform>(); });
}

} // namespace orvika::gui::comms
