/*
 * Shows the image bytes of a field in a label, in two stages. showRecord takes the bytes and reads
 * the image size from them, then scheduleLayout queues layoutPixmap, which builds the pixmap from
 * the event loop. Changes to the record, the stretch flag or, when stretched, the label size meet
 * in that one queued step. picture() keeps the full-size decode until showRecord takes other
 * bytes.
 */
#include "datapicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTimer>

namespace orvika::gui::widgets {

using namespace core::storage;

DataPicture::DataPicture(QWidget* parent) : QLabel(parent), m_link(this) {
    setAlignment(Qt::AlignCenter);
    setMinimumSize(16, 16);
    m_link.onRefresh = [this] { showRecord(); };
    showRecord();
}

void DataPicture::setStretch(bool on) {
    if (on == m_stretch)
        return;
    m_stretch = on;
    scheduleLayout();
}

// m_fullRead marks the attempt, not its success, so bytes that fail to decode are not tried again
// on each call.
QPixmap DataPicture::picture() const {
    if (!m_fullRead) {
        m_fullRead = true;
        if (m_size.isValid())
            m_full.loadFromData(m_bytes);
    }
    return m_full;
}

void DataPicture::showRecord() {
    const auto f = m_link.field();
    const QByteArray bytes = f && !f->isNull() ? f->asBytes() : QByteArray();
    // The same bytes (a refresh of the same record) keep what is shown.
    if (bytes.constData() == m_bytes.constData() && bytes.size() == m_bytes.size() &&
        !bytes.isEmpty())
        return;
    m_bytes = bytes;
    m_full = QPixmap();
    m_fullRead = false;
    m_size = QSize();
    m_shownSize = QSize();
    if (!m_bytes.isEmpty()) {
        QBuffer buffer(&m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.canRead()) {
            m_size = reader.size();
            // A format that does not tell its size before decoding is decoded now.
            if (!m_size.isValid() && !picture().isNull())
                m_size = m_full.size();
        }
    }
    scheduleLayout();
}

// Requests made before the timer fires collapse into one layout. Passing this as the timer's
// context drops the call if the label is destroyed first.
void DataPicture::scheduleLayout() {
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] { layoutPixmap(); });
}

void DataPicture::layoutPixmap() {
    m_layoutPending = false;
    if (!m_size.isValid()) {
        clear();
        m_shownSize = QSize();
        return;
    }
    if (!m_stretch) {
        // An unstretched picture has no scaled size to remember; clearing it makes a later switch
        // to stretch build the pixmap again.
        m_shownSize = QSize();
        setPixmap(picture());
        return;
    }
    // A 4000x3000 picture in a 200x200 label gives a target of 200x150. When a resize leaves the
    // target as it was, for example to 200x220, the pixmap shown is kept.
    const QSize target = m_size.scaled(size(), Qt::KeepAspectRatio);
    if (target == m_shownSize || target.isEmpty())
        return;
    QImage image;
    // If the full picture is already in memory it is scaled from there, which spares reading the
    // bytes again.
    if (m_fullRead) {
        image = m_full.toImage().scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        QBuffer buffer(&m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setScaledSize(target);
        image = reader.read();
    }
    m_shownSize = target;
    setPixmap(QPixmap::fromImage(std::move(image)));
}

void DataPicture::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    if (m_stretch)
        scheduleLayout();
}

// showRecord runs whether or not the link took the bytes, so after a refusal the label still
// agrees with the field.
bool DataPicture::setPictureData(const QByteArray& bytes) {
    const bool ok = m_link.modify([&](Field& f) { f.setAsBytes(bytes); });
    showRecord();
    return ok;
}

bool DataPicture::clearPicture() {
    const bool ok = m_link.modify([](Field& f) { f.clear(); });
    showRecord();
    return ok;
}

} // namespace orvika::gui::widgets
