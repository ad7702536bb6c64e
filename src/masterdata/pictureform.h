#pragma once
// The camera dialog "采集照片" and the picture viewer "图片查看". Storage in pictures.h.
#include <QDialog>
#include <QImage>
#include <memory>

class QLabel;
class QPushButton;

class TF_Spxxgl_Pic : public QDialog {
public:
  // Reads DialogArgument (the picture name without extension); writes AuxDialogMode.
  explicit TF_Spxxgl_Pic(QWidget* parent = nullptr);
  ~TF_Spxxgl_Pic() override;
  void FormActivate();
  void btnGetClick();
  void btnSaveClick();
  // Takes a frame as if the camera had delivered it (also the camera's own path).
  void setFrame(const QImage& frame);
  bool cameraPresent() const;

  QLabel* dxCamera = nullptr;
  QLabel* Image_Pic = nullptr;
  QLabel* lStatus = nullptr;
  QPushButton* btnGet = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnExit = nullptr;
  bool captured = false;

private:
  struct Camera;
  std::unique_ptr<Camera> camera_;
  QImage lastFrame_;
  QImage capturedImage_;
};

class TF_Spxxgl_Pic2 : public QDialog {
public:
  // Reads DialogArgument: the file name inside the picture folder.
  explicit TF_Spxxgl_Pic2(QWidget* parent = nullptr);
  void FormActivate();
  QLabel* Image_Pic = nullptr;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};
