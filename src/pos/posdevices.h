#pragma once
// The till's devices: the cash drawer (ESC p through the receipt printer's raw port or the
// parallel port) and the customer pole display on a serial port. Device errors are
// swallowed: a missing drawer or display never stops a sale.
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

// Opens the drawer as the settings say; false when nothing was sent.
bool OpenCashDrawer(const TPosSettings& settings);
// Checks that the display port opens with the baud rate, 8 data bits, no parity and one stop
// bit (kept in the settings: the serial port puts its old line settings back when it is
// closed, so every write sets them again).
bool ConfigureDisplayPort(TPosSettings& settings, int baud);
// Shows the amount on the display; false when nothing was sent.
bool ShowOnDisplay(const TPosSettings& settings, const QString& amountText);
// Tests look at the line while the display port is open.
void SetDisplayOpenObserver(std::function<void()> observer);
