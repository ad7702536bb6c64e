#include "pos/posdevices.h"

#include "base/progdir.h"
#include "platform/printqueue.h"
#include "pos/posentry.h"

#include <QFile>
#include <QSerialPort>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray DrawerCommand() { return QByteArray("\x1b\x70\x00\x80\x80", 5); }

QByteArray DisplayCommand(const QString& amountText) {
  const QString text = amountText.isEmpty() ? QStringLiteral("0.00") : amountText;
  QByteArray b;
  b += '\x0c';
  b += "\x1bs2";
  b += "\x1bQA";
  b += text.toLatin1();
  b += '\r';
  return b;
}

QString PosDevicePath(const QString& name) {
  QSettings ini(ProgramPath(QStringLiteral("pos.ini")), QSettings::IniFormat);
  const QString set = ini.value(QStringLiteral("Devices/") + name).toString().trimmed();
  if (!set.isEmpty()) return set;
  if (name.startsWith(QLatin1String("COM"))) return QStringLiteral("/dev/ttyS%1").arg(name.mid(3).toInt() - 1);
  if (name == QLatin1String("LPT1")) return QStringLiteral("/dev/lp0");
  return QStringLiteral("/dev/usb/lp0");
}

namespace {
QString PosIniValue(const QString& key) {
  QSettings ini(ProgramPath(QStringLiteral("pos.ini")), QSettings::IniFormat);
  return ini.value(QStringLiteral("Devices/") + key).toString().trimmed();
}
}  // namespace

QString PosReceiptQueue() {
  const QString set = PosIniValue(QStringLiteral("ReceiptQueue"));
  return set.isEmpty() ? DefaultPrintQueue() : set;
}

namespace {
bool IsDevice(const struct stat& st) { return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode); }
QString NotADevice(const QString& caption, const QString& path) {
  return caption + QStringLiteral("设备“") + path + QStringLiteral("”不是设备文件，未打开！");
}
}  // namespace

QString DevicePathRefusal(const QString& caption, const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || IsDevice(st)) return {};
  return NotADevice(caption, path);
}

namespace {
// Writes the bytes to a character device or FIFO. Opened without creating or truncating
// anything, and checked again on the open descriptor, so a path swapped for a regular file
// after the first check is refused as well.
bool WriteDevice(const QString& caption, const QString& path, const QByteArray& bytes, QString* refusal) {
  if (QString why = DevicePathRefusal(caption, path); !why.isEmpty()) {
    if (refusal) *refusal = why;
    return false;
  }
  // Non-blocking for the open only: a FIFO nobody reads, or a busy port, must not hang the till.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !IsDevice(st)) {
    ::close(fd);
    if (refusal) *refusal = NotADevice(caption, path);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  ::close(fd);
  return done == bytes.size();
}

QString DisplayPath(const TPosSettings& s) {
  if (s.displayPort < 1 || s.displayPort > 8) return {};
  return PosDevicePath(QStringLiteral("COM%1").arg(s.displayPort));
}

std::function<void()>& OpenObserver() {
  static std::function<void()> f;
  return f;
}

bool OpenPort(QSerialPort& port, const QString& path, QIODevice::OpenMode mode, int baud) {
  port.setPortName(path);
  if (!port.open(mode)) return false;
  const bool ok = port.setBaudRate(baud) && port.setDataBits(QSerialPort::Data8) &&
                  port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop) &&
                  port.setFlowControl(QSerialPort::NoFlowControl);
  if (ok && OpenObserver()) OpenObserver()();
  return ok;
}
}  // namespace

bool OpenCashDrawer(const TPosSettings& s, QString* refusal) {
  const QString caption = QStringLiteral("钱箱");
  if (s.drawerPort == 1) {
    // A device file set without a queue means a printer outside the print system.
    const bool deviceOnly = PosIniValue(QStringLiteral("ReceiptQueue")).isEmpty() &&
                            !PosIniValue(QStringLiteral("ReceiptPrinter")).isEmpty();
    const QString queue = deviceOnly ? QString() : PosReceiptQueue();
    if (!queue.isEmpty()) {
      // Raw: the bytes reach the printer untouched, which passes the pulse on to the drawer.
      // A pulse the queue cannot send at once is cancelled: the drawer must not spring open
      // later, unasked; the cashier is told instead, as for a receipt.
      const TPrintJobResult r = SubmitPrintJobNow(queue, DrawerCommand(), kPrintFormatRaw, QStringLiteral("钱箱"));
      if (r.failed() && refusal) *refusal = r.message + QStringLiteral("\n\n钱箱没有打开。");
      return !r.failed();
    }
    return WriteDevice(caption, PosDevicePath(QStringLiteral("ReceiptPrinter")), DrawerCommand(), refusal);
  }
  if (s.drawerPort == 2) return WriteDevice(caption, PosDevicePath(QStringLiteral("LPT1")), DrawerCommand(), refusal);
  return false;
}

void SetDisplayOpenObserver(std::function<void()> observer) { OpenObserver() = std::move(observer); }

bool ConfigureDisplayPort(TPosSettings& s, int baud, QString* refusal) {
  s.displayBaud = baud;
  const QString path = DisplayPath(s);
  if (path.isEmpty()) return false;
  if (const QString why = DevicePathRefusal(QStringLiteral("客显"), path); !why.isEmpty()) {
    if (refusal) *refusal = why;
    return false;
  }
  QSerialPort port;
  const bool ok = OpenPort(port, path, QIODevice::ReadWrite, baud);
  port.close();
  return ok;
}

bool ShowOnDisplay(const TPosSettings& s, const QString& amountText) {
  const QString path = DisplayPath(s);
  if (path.isEmpty() || !DevicePathRefusal(QStringLiteral("客显"), path).isEmpty()) return false;
  QSerialPort port;
  if (!OpenPort(port, path, QIODevice::WriteOnly, s.displayBaud)) {
    port.close();
    return false;
  }
  // The three commands one after the other, each flushed, as the display expects them.
  const QByteArray all = DisplayCommand(amountText);
  const int firstCut = 1, secondCut = 4;
  bool ok = true;
  for (const QByteArray& part : {all.left(firstCut), all.mid(firstCut, secondCut - firstCut), all.mid(secondCut)}) {
    ok = ok && port.write(part) == part.size();
    ok = ok && port.waitForBytesWritten(500);
  }
  port.close();
  return ok;
}
