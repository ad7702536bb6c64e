#include "pos/posdevices.h"

#include "base/progdir.h"
#include "pos/posentry.h"

#include <QFile>
#include <QSerialPort>
#include <QSettings>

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
bool WriteDevice(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const bool ok = f.write(bytes) == bytes.size();
  f.flush();
  f.close();
  return ok;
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

bool OpenCashDrawer(const TPosSettings& s) {
  if (s.drawerPort == 1) return WriteDevice(PosDevicePath(QStringLiteral("ReceiptPrinter")), DrawerCommand());
  if (s.drawerPort == 2) return WriteDevice(PosDevicePath(QStringLiteral("LPT1")), DrawerCommand());
  return false;
}

void SetDisplayOpenObserver(std::function<void()> observer) { OpenObserver() = std::move(observer); }

bool ConfigureDisplayPort(TPosSettings& s, int baud) {
  s.displayBaud = baud;
  const QString path = DisplayPath(s);
  if (path.isEmpty()) return false;
  QSerialPort port;
  const bool ok = OpenPort(port, path, QIODevice::ReadWrite, baud);
  port.close();
  return ok;
}

bool ShowOnDisplay(const TPosSettings& s, const QString& amountText) {
  const QString path = DisplayPath(s);
  if (path.isEmpty()) return false;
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
