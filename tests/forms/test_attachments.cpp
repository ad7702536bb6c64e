// What the desktop is asked to open for a stored attachment: the file itself only when it is
// a document or an image, else its folder.
#include "forms/formhost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <vector>

TEST(AttachmentOpen, OnlyDocumentsAndImagesOpenThemselves) {
  QTemporaryDir dir;
  std::vector<QUrl> opened;
  SetDesktopOpener([&](const QUrl& u) { opened.push_back(u); });
  struct Case {
    const char* name;
    QByteArray bytes;
    bool itself;
  } cases[] = {
      {"合同.PDF", "%PDF-1.4", true},
      {"报价.xlsx", "PK\x03\x04", true},
      {"照片.jpg", "\xff\xd8\xff\xe0", true},
      {"说明.txt", "text", true},
      {"setup.exe", "MZ", false},
      {"run.sh", "#!/bin/sh\nrm -rf ~\n", false},
      {"launcher.desktop", "[Desktop Entry]\nExec=sh\n", false},
      {"page.html", "<script>", false},
      {"macro.docm", "PK\x03\x04", false},
      {"looks-like.pdf", "#!/bin/sh\n", false},
      {"really-a-program.png", "\x7f" "ELF\x02\x01", false},
      {"no-extension", "data", false},
  };
  // Name and content both have to fit: looks-like.pdf has an accepted extension but starts like a
  // script, while macro.docm starts with the same bytes as 报价.xlsx and is turned away by its
  // extension.
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    opened.clear();
    OpenAttachment(path);
    ASSERT_EQ(opened.size(), 1u) << c.name;
    // A refused file still leads to exactly one opening, that of its folder.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(c.itself ? path : QDir(dir.path()).absolutePath())) << c.name;
    EXPECT_EQ(IsViewableAttachment(path), c.itself) << c.name;
  }
  opened.clear();
  // A missing file opens nothing, not even the folder.
  OpenAttachment(dir.filePath(QStringLiteral("gone.pdf")));
  EXPECT_TRUE(opened.empty());
  // The opener refers to the local vector, so it must be removed before that goes out of scope.
  SetDesktopOpener(nullptr);
}
