#pragma once
// A picture bound to a Graphic field: the bytes of the field (PNG, JPEG, BMP, ...) shown as
// a pixmap, scaled to fit when `stretch` is on. New bytes go into the current record,
// entering edit state first.
//
// Pictures may be camera-sized (12 megapixels and more) while the label is a few hundred
// pixels: stretched, the picture is decoded straight at the size shown (a JPEG at a fraction
// of its full decode); the whole picture is decoded only when it is shown in its own size or
// asked for (copy, print). The layout waits for the event loop, so a record change and the
// stretch flag that comes with it cost one decode, not two.

#include "fieldlink.h"

#include <QLabel>
#include <QPixmap>

namespace orvika::gui::widgets {

class DataPicture : public QLabel {
    Q_OBJECT
public:
    explicit DataPicture(QWidget* parent = nullptr);

    void setDataSource(core::storage::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool on) { m_link.setReadOnly(on); }
    FieldLink& link() { return m_link; }

    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    // Whether the current record holds a picture (read from its header, nothing decoded).
    bool hasPicture() const { return m_size.isValid(); }
    // The picture's own size; invalid when there is none.
    QSize pictureSize() const { return m_size; }
    // The picture of the current record in its own size; null when the field is empty or
    // holds no image. Decoded on the first call for a record.
    QPixmap picture() const;
    // Stores image bytes in the field; false when the record could not take them.
    bool setPictureData(const QByteArray& bytes);
    bool clearPicture();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void showRecord();
    void scheduleLayout();
    void layoutPixmap();

    FieldLink m_link;
    QByteArray m_bytes; // the field's, shared with the record
    QSize m_size;
    mutable QPixmap m_full;
    mutable bool m_fullRead = false;
    QSize m_shownSize; // what the label shows now, for a stretched picture
    bool m_stretch = false;
    bool m_layoutPending = false;
};

} // namespace orvika::gui::widgets
