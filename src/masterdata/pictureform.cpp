// The camera dialog "采集照片" and the picture viewer "图片查看".
#include "masterdata/pictureform.h"

#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/pictures.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCamera>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

// The session receives plain pointers to the camera and the sink, so the three are kept together
// and share one lifetime.
struct TF_Spxxgl_Pic::Camera {
  QMediaCaptureSession session;
  std::unique_ptr<QCamera> camera;
  QVideoSink sink;
};

namespace {
// Fits the image into the box without distortion: a 1280x720 frame in a 320x240 box becomes
// 320x180. A null image empties the box.
void ShowImage(QLabel* box, const QImage& img) {
  if (img.isNull()) box->clear();
  else box->setPixmap(QPixmap::fromImage(img.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
QImage ReadImage(const QString& path) {
  QImageReader r(path);
  // The format is taken from the content, so a PNG that was named .jpg still opens; a failed read
  // gives a null image.
  r.setDecideFormatFromContent(true);
  return r.read();
}
}  // namespace

// Activation runs at the end of the constructor and reads DialogArgument, so the opener must set
// that before it creates the dialog.
TF_Spxxgl_Pic::TF_Spxxgl_Pic(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("采集照片"));
  auto* v = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  dxCamera = new QLabel(this);
  dxCamera->setFixedSize(320, 240);
  dxCamera->setFrameShape(QFrame::Box);
  dxCamera->setAlignment(Qt::AlignCenter);
  Image_Pic = new QLabel(this);
  Image_Pic->setFixedSize(320, 240);
  Image_Pic->setFrameShape(QFrame::Box);
  Image_Pic->setAlignment(Qt::AlignCenter);
  h->addWidget(dxCamera);
  h->addWidget(Image_Pic);
  v->addLayout(h);
  lStatus = new QLabel(this);
  lStatus->setStyleSheet(QStringLiteral("color: #c0392b;"));
  v->addWidget(lStatus);
  auto* b = new QHBoxLayout;
  b->addStretch();
  btnGet = MakeButton(QStringLiteral("拍照"), this);
  btnSave = MakeButton(QStringLiteral("保存"), this);
  btnExit = MakeButton(QStringLiteral("退出"), this);
  b->addWidget(btnGet);
  b->addWidget(btnSave);
  b->addWidget(btnExit);
  v->addLayout(b);
  connect(btnGet, &QPushButton::clicked, this, [this] { btnGetClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  FormActivate();
}

TF_Spxxgl_Pic::~TF_Spxxgl_Pic() {
  // The camera is stopped while the session and the sink still exist; the members are released
  // only after this body.
  if (camera_ && camera_->camera) camera_->camera->stop();
}

bool TF_Spxxgl_Pic::cameraPresent() const { return camera_ && camera_->camera; }

void TF_Spxxgl_Pic::FormActivate() {
  ApplyFormFont(this);
  Image_Pic->clear();
  captured = false;
  const QString existing = GoodsPictureFile(Session().DialogArgument);
  if (!existing.isEmpty() && QFile::exists(existing)) {
    ShowImage(Image_Pic, ReadImage(existing));
    // The result is set for a picture that already exists, so saving without a new shot still
    // hands back a path.
    Session().AuxDialogMode = existing;
  }
  btnGet->setEnabled(false);
  const QList<QCameraDevice> cams = QMediaDevices::videoInputs();
  if (cams.isEmpty()) {
    lStatus->setText(QStringLiteral("未检测到摄像头，不能拍照。"));
    dxCamera->setText(QStringLiteral("没有摄像头"));
    // camera_ stays null here, so cameraPresent() is false, yet a frame passed to setFrame can
    // still enable the shutter button.
    return;
  }
  camera_ = std::make_unique<Camera>();
  camera_->camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
  camera_->session.setCamera(camera_->camera.get());
  camera_->session.setVideoSink(&camera_->sink);
  // Each camera frame takes the same route as one handed in from outside, through setFrame.
  connect(&camera_->sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) { setFrame(f.toImage()); });
  connect(camera_->camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
    btnGet->setEnabled(false);
    lStatus->setText(QStringLiteral("摄像头不能打开：") + text);
  });
  camera_->camera->start();
  btnGet->setEnabled(true);
}

// Keeps the newest frame for btnGetClick and shows it as the live picture. A null frame replaces
// the kept one too, after which btnGetClick refuses.
void TF_Spxxgl_Pic::setFrame(const QImage& frame) {
  lastFrame_ = frame;
  ShowImage(dxCamera, frame);
  if (!frame.isNull()) btnGet->setEnabled(true);
}

void TF_Spxxgl_Pic::btnGetClick() {
  if (lastFrame_.isNull()) return ShowInfo(QStringLiteral("不能拍照，请检查摄像头！"));
  // QImage shares its data and copies on change, so this is cheap, and later frames do not alter
  // the shot.
  capturedImage_ = lastFrame_;
  ShowImage(Image_Pic, capturedImage_);
  captured = true;
}

// Without a shot the dialog just accepts and writes nothing. With one, a refused name or a failed
// write leaves the dialog open and the shot in memory, so the user can try again or leave.
void TF_Spxxgl_Pic::btnSaveClick() {
  if (captured) {
    const QString name = Session().DialogArgument + QStringLiteral(".jpg");
    const QString path = PictureFilePath(name);
    if (path.isEmpty()) return ShowInfo(UnsafePictureCodeMessage());
    try {
      SavePictureImage(capturedImage_, name);
    } catch (const AppError& e) {
      return ShowInfo(e.message());
    }
    // Set only after the write succeeded, so a shot that failed to store is never reported as the
    // result.
    Session().AuxDialogMode = path;
  }
  accept();
}

TF_Spxxgl_Pic2::TF_Spxxgl_Pic2(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("图片查看"));
  auto* v = new QVBoxLayout(this);
  Image_Pic = new QLabel(this);
  Image_Pic->setAlignment(Qt::AlignCenter);
  Image_Pic->setMinimumSize(480, 360);
  v->addWidget(Image_Pic, 1);
  auto* h = new QHBoxLayout;
  h->addStretch();
  QPushButton* ex = MakeButton(QStringLiteral("退出(Esc)"), this);
  h->addWidget(ex);
  v->addLayout(h);
  connect(ex, &QPushButton::clicked, this, [this] { reject(); });
  resize(640, 520);
}

// The constructor does not call this, so the opener has to, after setting DialogArgument. Here the
// argument includes the extension, while the camera dialog adds ".jpg" itself.
void TF_Spxxgl_Pic2::FormActivate() {
  ApplyFormFont(this);
  Image_Pic->clear();
  const QString path = PictureFilePath(Session().DialogArgument);
  // A refused name, a missing file and an undecodable file all end as a null image and so share
  // one message.
  const QImage img = path.isEmpty() || !QFile::exists(path) ? QImage() : ReadImage(path);
  if (img.isNull()) return ShowInfo(QStringLiteral("图片不存在！"));
  // Scaled once to the label's present size; resizing the window later does not scale it again.
  Image_Pic->setPixmap(QPixmap::fromImage(img.scaled(Image_Pic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TF_Spxxgl_Pic2::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return reject();
  QDialog::keyPressEvent(e);
}
