#pragma once
// Gift instalments attached to member top-ups: after every login the instalments that have
// fallen due (monthly from the 10th of the month on, daily every day) are written as credit
// rows of tzb_hyxf and added to the members' balances.
#include <QDate>

// Credits every due instalment once. Each credit moves the top-up's xf_zsrq to the day of
// crediting and lowers its remaining gift, so a second run credits nothing new. The whole
// run is one transaction: it stands or falls as a whole, and two programs logging in at
// once credit each instalment once. Never reports anything; a failure leaves the database
// as it was (the next login tries again).
void ProcessMemberTopUpGifts();
// The same with a given day as today.
void ProcessMemberTopUpGifts(const QDate& today);
