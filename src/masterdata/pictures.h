#pragma once
// Goods pictures: one JPEG file per goods item in the folder "picture" under the program
// folder, named after its code with ".jpg". No widgets (QImage only).
//
// A goods code becomes a file name here, so a code that could name a file outside the folder
// (a path separator, "..", a character a file name cannot hold) gets no picture at all: the
// path routines return "" for it and nothing is written, shown or deleted.
#include <QString>

class QImage;

// The picture folder (not created).
QString PictureFolder();
// Whether the name (with its extension) can be a file directly inside the picture folder.
bool IsSafePictureName(const QString& fileName);
// The full path of the file inside the picture folder; "" for a name that is not safe.
QString PictureFilePath(const QString& fileName);
// The picture file of a goods code ("" when the code cannot be a file name).
QString GoodsPictureFile(const QString& goodsSn);
// The message shown when a picture is asked for a code that cannot name a file.
QString UnsafePictureCodeMessage();

// Whether savePic would store the source: its lower-cased extension is .jpg, .bmp, .gif or
// .png. Other files are left alone.
bool IsStorablePictureSource(const QString& sourcePath);
// Loads the source as savePic would; raises an AppError when it cannot be read as a picture.
QImage LoadPictureSource(const QString& sourcePath);

// Stores the picture of the source file as JPEG under the target name in the picture folder
// (created when missing), replacing an older file. A source whose extension is not one of
// .jpg, .bmp, .gif, .png is not stored (false). A target name that is not safe, or a source
// that cannot be read, raises an AppError. A .jpg source is copied unchanged.
bool SavePic(const QString& sourcePath, const QString& targetName);
// Writes an image (a camera frame) as JPEG under the target name; AppError when it fails.
void SavePictureImage(const QImage& image, const QString& targetName);
// Deletes the goods' picture file when it exists.
void DeleteGoodsPicture(const QString& goodsSn);
