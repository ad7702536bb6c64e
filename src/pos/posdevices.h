#pragma once
// The till's devices: the cash drawer (ESC p through the receipt printer's raw port or the
// parallel port) and the customer pole display on a serial port. A missing drawer or display
// never stops a sale; what the print queue says of the drawer's pulse is told to the cashier.
#include <QByteArray>
#include <QString>
#include <functional>

struct TPosSettings;

// The drawer's pulse: ESC p, pin 0, on and off times 128.
QByteArray DrawerCommand();
// What the display gets for an amount: form feed, ESC s 2, ESC Q A + text + carriage return
// ("" shows "0.00").
QByteArray DisplayCommand(const QString& amountText);

// Device files: COM1..COM8, the parallel port and the receipt printer's raw port, read from
// the [Devices] group of <program folder>/pos.ini (keys COM1..COM8, LPT1, ReceiptPrinter);
// defaults /dev/ttyS0..7, /dev/lp0 and /dev/usb/lp0.
QString PosDevicePath(const QString& name);

// The receipt printer's print queue: [Devices] ReceiptQueue in pos.ini (a CUPS queue's name or
// an IPP printer's address "ipp://host:port/path"), else the system's default queue. Empty
// when neither is there.
QString PosReceiptQueue();

// A device path is used only when it names a character device or a FIFO: a regular file
// (the database, say, set by mistake or on purpose) is never opened, written or truncated.
// "" when the path may be used or does not exist (a missing device stays silent); otherwise
// the message for the cashier. caption: "钱箱" or "客显".
QString DevicePathRefusal(const QString& caption, const QString& path);

// Opens the drawer as the settings say; false when nothing was sent. Through the receipt
// printer (drawer port 1) the command goes as a raw job to the receipt printer's queue, which
// must send it at once (a paused or holding queue gets it cancelled); only a printer not under
// the print system, set by its device file (ReceiptPrinter in pos.ini, without a
// ReceiptQueue), gets it written to that file. A queue's refusal or failure and a path that is
// no device leave the message for the cashier in *refusal; a missing device stays silent.
bool OpenCashDrawer(const TPosSettings& settings, QString* refusal = nullptr);
// Checks that the display port opens with the baud rate, 8 data bits, no parity and one stop
// bit (kept in the settings: the serial port puts its old line settings back when it is
// closed, so every write sets them again). A path that is no device leaves its message in
// *refusal.
bool ConfigureDisplayPort(TPosSettings& settings, int baud, QString* refusal = nullptr);
// Shows the amount on the display; false when nothing was sent (silently: the port's
// configuration at each activation reports a wrong path).
bool ShowOnDisplay(const TPosSettings& settings, const QString& amountText);
// Tests look at the line while the display port is open.
void SetDisplayOpenObserver(std::function<void()> observer);
