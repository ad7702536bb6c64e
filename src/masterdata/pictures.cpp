/*
 * Maps goods codes to file paths in one picture folder and stores, loads and deletes the pictures
 * there. Every path in that folder comes from PictureFilePath, which gives "" for a refused name;
 * TargetPath turns that "" into an AppError for the routines that write. SavePic copies a .jpg
 * source as it is and passes the other accepted formats to SavePictureImage, which encodes them as
 * JPEG. No state is kept between calls, so the folder itself is the only record of which goods
 * have a picture.
 */
#include "masterdata/pictures.h"

#include "base/progdir.h"
#include "platform/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace {

// Characters no file name may hold on the systems the program folder may live on.
bool IsForbiddenNameChar(QChar c) {
  if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  return QStringLiteral("/\\:*?\"<>|").contains(c);
}

// Takes the part after the last dot, so "A.B.JPG" gives "jpg".
QString Extension(const QString& path) { return QFileInfo(path).suffix().toLower(); }

}  // namespace

QString PictureFolder() { return ProgramPath(QStringLiteral("picture")); }

bool IsSafePictureName(const QString& fileName) {
  // The limit counts the extension, so with ".jpg" added a goods code can have at most 196 UTF-16
  // units.
  if (fileName.isEmpty() || fileName.size() > 200) return false;
  // Two dots in a row are refused anywhere in the name. A code ending in a dot fails as well,
  // since "A1." becomes "A1..jpg".
  if (fileName.contains(QStringLiteral(".."))) return false;
  if (fileName.startsWith(QLatin1Char('.')) || fileName.endsWith(QLatin1Char(' ')) ||
      fileName.startsWith(QLatin1Char(' ')))
    return false;
  for (QChar c : fileName)
    if (IsForbiddenNameChar(c)) return false;
  return true;
}

QString PictureFilePath(const QString& fileName) {
  if (!IsSafePictureName(fileName)) return {};
  const QString folder = QDir::cleanPath(PictureFolder());
  const QString path = QDir::cleanPath(folder + QLatin1Char('/') + fileName);
  // The name holds no separator, so the cleaned path must lie directly in the folder.
  if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath()) return {};
  return path;
}

QString GoodsPictureFile(const QString& goodsSn) {
  if (goodsSn.isEmpty()) return {};
  return PictureFilePath(goodsSn + QStringLiteral(".jpg"));
}

QString UnsafePictureCodeMessage() {
  return QStringLiteral("商品编号中含有不能用作文件名的字符（如 / \\ : * ? \" < > | 或 ..），不能保存该商品的图片！");
}

bool IsStorablePictureSource(const QString& sourcePath) {
  const QString ext = Extension(sourcePath);
  return ext == QLatin1String("jpg") || ext == QLatin1String("bmp") || ext == QLatin1String("gif") ||
         ext == QLatin1String("png");
}

QImage LoadPictureSource(const QString& sourcePath) {
  QImageReader reader(sourcePath);
  reader.setDecideFormatFromContent(true);
  QImage img = reader.read();
  if (img.isNull())
    throw AppError(QStringLiteral("图片文件“%1”无法读取：%2").arg(sourcePath, reader.errorString()));
  return img;
}

// The name is checked before the folder is made, so a refused code creates nothing on disk. mkpath
// also succeeds when the folder already exists.
static QString TargetPath(const QString& targetName) {
  const QString target = PictureFilePath(targetName);
  if (target.isEmpty()) throw AppError(UnsafePictureCodeMessage());
  if (!QDir().mkpath(PictureFolder())) throw AppError(QStringLiteral("不能建立图片文件夹“%1”").arg(PictureFolder()));
  return target;
}

void SavePictureImage(const QImage& image, const QString& targetName) {
  const QString target = TargetPath(targetName);
  // The format is given explicitly, so the target's extension has no say in the encoding.
  QImageWriter w(target, "jpeg");
  // A picture with an alpha channel is flattened on white, as a JPEG has no transparency.
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    // ARGB32 holds colours not multiplied by alpha, which the blend below relies on.
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
      const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      QRgb* d = reinterpret_cast<QRgb*>(flat.scanLine(y));
      for (int x = 0; x < src.width(); ++x) {
        const int a = qAlpha(s[x]);
        // Blends each channel with white by alpha. Red 0 at alpha 128 gives 255 * 127 / 255 = 127,
        // alpha 0 gives 255, and alpha 255 keeps the colour.
        d[x] = qRgb((qRed(s[x]) * a + 255 * (255 - a)) / 255, (qGreen(s[x]) * a + 255 * (255 - a)) / 255,
                    (qBlue(s[x]) * a + 255 * (255 - a)) / 255);
      }
    }
  }
  if (!w.write(flat)) throw AppError(QStringLiteral("图片“%1”不能保存：%2").arg(target, w.errorString()));
}

bool SavePic(const QString& sourcePath, const QString& targetName) {
  if (!IsStorablePictureSource(sourcePath)) return false;
  const QString target = TargetPath(targetName);
  // Decoded even for a .jpg that will only be copied, so an unreadable source throws before the
  // old picture is removed.
  const QImage img = LoadPictureSource(sourcePath);
  if (Extension(sourcePath) == QLatin1String("jpg")) {
    // Source and target may be the same file; going on would remove the source before the copy.
    if (QFileInfo(sourcePath).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return true;
    // QFile::copy does not overwrite, so the old file has to go first.
    QFile::remove(target);
    if (!QFile::copy(sourcePath, target))
      throw AppError(QStringLiteral("图片“%1”不能保存").arg(target));
    return true;
  }
  SavePictureImage(img, targetName);
  return true;
}

void DeleteGoodsPicture(const QString& goodsSn) {
  const QString path = GoodsPictureFile(goodsSn);
  if (!path.isEmpty() && QFile::exists(path)) QFile::remove(path);
}
