/*
 * Handles picture columns on the Table page: the image popup's load, set-null and save actions,
 * and writing a picture's bytes to its column. Load and set-null change a TBVImage's picture, its
 * Hint ("null" marks NULL), its ImageFormat and its changed mark, then lay the page out again,
 * since picture heights push later controls down. The file suffix, through PictureFileType, picks
 * the format both for decoding and for encoding. StoreImageField writes one column with its own
 * UPDATE, while BindPicture and PicturesToStore serve statements that carry pictures along with
 * other values.
 */
#include "workspace/tablepage/BlobPictures.h"

#include "components/FileSave.h"
#include "platform/engine/Engine.h"
#include "platform/imaging/Imaging.h"
#include "platform/modal/Modal.h"
#include "workspace/tablepage/BVImage.h"
#include "workspace/tablepage/ColumnList.h"
#include "workspace/tablepage/RecordDisplay.h"
#include "workspace/tablepage/RecordStatements.h"
#include "workspace/tablepage/ShownValues.h"
#include "workspace/tablepage/TablePage.h"

#include "ui_Main.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>

namespace imaging = platform::imaging;

namespace {

// Pairs of description and pattern separated by '|', shared by the open and save dialogs.
const QString kPictureFilter = QStringLiteral("All Image Files|*.jpg;*.jpeg;*.bmp;*.gif|Bitmap File|*.bmp|Graphics Interchange File (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg;*.jpeg");

// The picture control the popup was opened on, when Sender is one of the popup's items.
TBVImage* popupImage(TablePageEnv& env, QObject* Sender)
{
    // The control comes from the popup menu's PopupComponent property; a sender that is not an
    // action yields null, and every caller then does nothing.
    if (!qobject_cast<QAction*>(Sender))
        return nullptr;
    return qobject_cast<TBVImage*>(env.ui.PopupMenu_Images->property("PopupComponent").value<QObject*>());
}

void showError(QWidget* parent, const QString& text)
{
    platform::modal::messageBox(parent, QMessageBox::Critical, QApplication::applicationName(), text,
                                QMessageBox::Ok);
}

void tellUnknownType(QWidget* parent, const QString& fileName)
{
    platform::modal::messageBox(parent, QMessageBox::Warning, QApplication::applicationName(),
                                QStringLiteral("\"") + QFileInfo(fileName).fileName()
                                    + QStringLiteral("\" is not a picture file Quorvel knows.\n"
                                                     "Choose a .bmp, .gif, .jpg or .jpeg file."),
                                QMessageBox::Ok);
}

// Each picture pushes the controls made after it down by its height, from their built places.
void relayoutPictures(TablePageEnv& env)
{
    // Positions go back to their built places first, so repeated layouts do not add their shifts
    // up; then each picture, in control order, moves the controls below it.
    ResetImagePositions(env.state, env.ui);
    for (QWidget* w : PageControls(env.ui)) {
        if (auto* image = qobject_cast<TBVImage*>(w)) {
            MoveControlsBelow(env.ui, image);
            FitImageFrame(env.ui, image);
        }
    }
}

} // namespace

quint8 PictureFileType(const QString& FileName)
{
    // "photo.JPeg" gives "JPEG" and so Jpeg; a file without a suffix, or with any other one, gives
    // None.
    const QString suffix = QFileInfo(FileName).suffix().trimmed().toUpper();
    if (suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG"))
        return TBVImage::Jpeg;
    if (suffix == QLatin1String("GIF"))
        return TBVImage::Gif;
    if (suffix == QLatin1String("BMP"))
        return TBVImage::Bitmap;
    return TBVImage::None;
}

QString ImageColumnName(const TBVImage* Image)
{
    if (!Image)
        return {};
    const QString name = Image->objectName();
    // The column is whatever follows the first underscore: "Image_photo_big" gives "photo_big"; a
    // name without one gives an empty string, which PicturesToStore takes as no column.
    const qsizetype at = name.indexOf(QLatin1Char('_'));
    return at < 0 ? QString() : name.mid(at + 1);
}

bool HasImageControls(Ui::TForm_Main& ui)
{
    for (QWidget* w : PageControls(ui))
        if (qobject_cast<TBVImage*>(w))
            return true;
    return false;
}

void PopupMenu_ImagesPopup(TablePageEnv& env)
{
    Ui::TForm_Main& ui = env.ui;
    auto* image = qobject_cast<TBVImage*>(ui.PopupMenu_Images->property("PopupComponent").value<QObject*>());
    // A picture the database computes takes none.
    const bool editing = (env.state.InAddMode || env.state.InUpdateMode) && !HoldsGeneratedColumn(image);
    ui.MenuItem_LoadImage->setEnabled(editing);
    ui.MenuItem_SetNull->setEnabled(editing);
    // Nothing to save from a picture marked null or from an empty control.
    ui.MenuItem_SaveImageToFile->setEnabled(!image || (!IsNullMarker(image->Hint) && image->hasPicture()));
}

void MenuItem_LoadImageClick(TablePageEnv& env, QObject* Sender)
{
    // The dialog comes first; the target control is looked up only once a file was chosen.
    const QString file = platform::modal::openFileName(env.window, QStringLiteral("Open"), QString(), kPictureFilter);
    if (file.isEmpty())
        return;
    TBVImage* image = popupImage(env, Sender);
    if (!image)
        return;
    // The suffix's type is handed to the decoder as the format, so the file's name alone decides
    // how its bytes are read.
    const quint8 type = PictureFileType(file);
    if (type == TBVImage::None) {
        tellUnknownType(env.window, file);
        return;
    }
    // A file that cannot be read leaves the control as it was.
    QImage picture;
    try {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw imaging::ImageError(("Cannot open file \"" + file + "\". " + in.errorString()).toStdString());
        picture = imaging::decode(in.readAll(), static_cast<imaging::Format>(type));
    } catch (const std::exception& error) {
        showError(env.window, QString::fromUtf8(error.what()));
        return;
    }
    // Only after a successful decode: the Hint is cleared to drop the null mark, and ImageFormat
    // is set so that PicturesToStore no longer skips this control.
    image->setAutoSize(true);
    image->setPicture(QPixmap::fromImage(picture));
    image->Hint.clear();
    SetNullMarker(env.ui, image, false);
    image->ImageFormat = type;
    MarkPictureChanged(image);
    relayoutPictures(env);
}

void MenuItem_SetNullClick(TablePageEnv& env, QObject* Sender)
{
    TBVImage* image = popupImage(env, Sender);
    if (!image)
        return;
    image->setPicture(QPixmap());
    // An emptied control shrinks to a small fixed square, and the layout that follows closes the
    // space it left.
    image->resize(21, 21);
    // PictureWritesNull and PicturesToStore read exactly this Hint as NULL.
    image->Hint = QStringLiteral("null");
    SetNullMarker(env.ui, image, true);
    MarkPictureChanged(image);
    relayoutPictures(env);
}

void MenuItem_SaveImageToFileClick(TablePageEnv& env, QObject* Sender)
{
    TBVImage* image = popupImage(env, Sender);
    if (!image || IsNullMarker(image->Hint) || !image->hasPicture())
        return;
    const QString file = platform::modal::saveFileName(env.window, QStringLiteral("Save As"), QString(), kPictureFilter);
    if (file.isEmpty())
        return;
    // The file's suffix alone decides the format, whatever the picture came from.
    const quint8 type = PictureFileType(file);
    if (type == TBVImage::None) {
        tellUnknownType(env.window, file);
        return;
    }
    try {
        // The shown picture is encoded, not StoredImage, so a JPEG saved under a .bmp name is
        // written as a bitmap.
        const QByteArray bytes = imaging::encode(image->picture().toImage(), static_cast<imaging::Format>(type));
        if (const QString failure = SaveFileWhole(file, bytes); !failure.isEmpty())
            throw imaging::ImageError(failure.toStdString());
    } catch (const std::exception& error) {
        showError(env.window, QString::fromUtf8(error.what()));
    }
}

QStringList ImageUpdateStatementLines(const QString& FieldName, const QString& TableName, const QString& KeyField,
                                      const QString& KeyValue, bool SetNull)
{
    // Two lines, the SET clause and the condition; with an empty KeyField, KeyValue stands as the
    // whole second line and must be a complete clause itself.
    return {QStringLiteral("UPDATE ") + QuoteTableName(TableName) + QStringLiteral(" SET ") + FieldName
                + (SetNull ? QStringLiteral(" = null") : QStringLiteral(" = :IMAGE")),
            KeyField.isEmpty() ? KeyValue : QStringLiteral("WHERE ") + KeyField + QStringLiteral(" = ") + KeyValue};
}

// The stored form of a picture: the bytes it was read as, else the picture encoded as Format.
static QByteArray PictureBytes(quint8 Format, const QImage& Graphic, const QByteArray& Encoded)
{
    // Non-empty Encoded is returned as it is; only an empty one makes the picture encoded in
    // Format.
    return Encoded.isEmpty() ? imaging::encode(Graphic, static_cast<imaging::Format>(Format)) : Encoded;
}

bool PictureWritesNull(const TBVImage* Image)
{
    // A null Image gives false; otherwise either the "null" mark or a control without a picture
    // means NULL.
    return Image && (Image->Hint == QLatin1String("null") || !Image->hasPicture());
}

void BindPicture(platform::engine::Param& Param, const TBVImage* Image)
{
    // A cleared parameter binds NULL.
    if (PictureWritesNull(Image))
        Param.clear();
    else
        // A picture shown from the column and left alone goes back as the very bytes it came as.
        Param.setBlob(PictureBytes(Image->ImageFormat, Image->picture().toImage(), Image->StoredImage));
}

QString StoreImageField(const QString& DatabaseName, quint8 Format, const QImage& Graphic, const QString& FieldName,
                        const QString& TableName, const QString& KeyField, const QString& KeyValue, bool SetNull,
                        const QByteArray& Encoded)
{
    // Format None without SetNull runs nothing and returns an empty string, which callers take as
    // success.
    if (!SetNull && Format == TBVImage::None)
        return {};
    // An emptied picture is stored as NULL, never as some earlier picture.
    const bool writeNull = SetNull || Graphic.isNull();
    // A query of its own on DatabaseName, apart from the page's query.
    platform::engine::Query query;
    query.setDatabaseName(DatabaseName);
    try {
        query.sql() << ImageUpdateStatementLines(FieldName, TableName, KeyField, KeyValue, writeNull);
        if (!writeNull)
            query.paramByName(QStringLiteral("IMAGE")).setBlob(PictureBytes(Format, Graphic, Encoded));
        query.execSQL();
        return {};
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        // An empty error text is replaced, so that callers, which test for a non-empty result,
        // still see the failure.
        return message.isEmpty() ? QStringLiteral("The picture was not stored.") : message;
    }
}

bool SaveImageField(const QString& DatabaseName, quint8 Format, const QImage& Graphic, const QString& FieldName,
                    const QString& TableName, const QString& KeyField, const QString& KeyValue, bool SetNull,
                    const QByteArray& Encoded)
{
    const QString failure =
        StoreImageField(DatabaseName, Format, Graphic, FieldName, TableName, KeyField, KeyValue, SetNull, Encoded);
    // The failure text is shown as it is, in a message box over the active window.
    if (!failure.isEmpty())
        platform::modal::messageBox(QApplication::activeWindow(), QMessageBox::NoIcon,
                                    QApplication::applicationName(), failure, QMessageBox::Ok);
    return failure.isEmpty();
}

QList<TBVImage*> PicturesToStore(const QList<QWidget*>& Controls, bool ChangedOnly)
{
    QList<TBVImage*> pictures;
    for (QWidget* w : Controls) {
        auto* image = qobject_cast<TBVImage*>(w);
        // Controls that are not pictures have no column name and are skipped here, before image is
        // dereferenced.
        if (ImageColumnName(image).isEmpty() || HoldsGeneratedColumn(image))
            continue;
        // Format 0 without a null mark writes nothing.
        if (image->ImageFormat == TBVImage::None && image->Hint != QLatin1String("null"))
            continue;
        // ChangedOnly false takes every picture that passes the checks above, as an INSERT needs;
        // true takes only those ChangedByUser reports.
        if (!ChangedOnly || ChangedByUser(image))
            pictures << image;
    }
    return pictures;
}
