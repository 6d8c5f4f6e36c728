#include "datapicture.h"

namespace orvika::gui::widgets {

using namespace core::storage;

DataPicture::DataPicture(QWidget* parent) : QLabel(parent), m_link(this) {
    setAlignment(Qt::AlignCenter);
    setMinimumSize(16, 16);
    m_link.onRefresh = [this] { showRecord(); };
    showRecord();
}

void DataPicture::setStretch(bool on) {
    m_stretch = on;
    layoutPixmap();
}

void DataPicture::showRecord() {
    const auto f = m_link.field();
    m_pixmap = QPixmap();
    if (f && !f->isNull())
        m_pixmap.loadFromData(f->asBytes());
    layoutPixmap();
}

void DataPicture::layoutPixmap() {
    if (m_pixmap.isNull()) {
        clear();
        return;
    }
    if (m_stretch)
        setPixmap(m_pixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        setPixmap(m_pixmap);
}

void DataPicture::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    if (m_stretch)
        layoutPixmap();
}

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
