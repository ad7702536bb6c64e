#pragma once
// Posted purchases for the goods purchase statistics, on the goods and classes of the sales
// fixture: in February 2025 receipts of A from three suppliers at three prices and a return,
// a receipt of B from a supplier since removed, a blocked goods item, the pseudo goods, and a
// receipt stamped late on the last day; outside, a receipt in March.
#include "spxsfixture.h"

inline const QDate kSpcgFrom(2025, 2, 1);
inline const QDate kSpcgTo(2025, 2, 28);

class SpcgFixture : public SpxsFixture {
protected:
  void SetUp() override {
    SpxsFixture::SetUp();
    ExecSql("insert into tzb_ghsxx (ghs_sn, ghs_name, ghs_jm) values ('S3','三号供货商','SHGYS')");
    addGoods("D", "停售商品", "1002", "TSSP", "S1");
    ExecSql("update tzb_goods set g_jy=1 where g_sn='D'");
    // The base fixture bought 50 of A from S1 at 5 on the 4th.
    addRow({"ct", "CT2502070001", "2025-02-07", "A", "S1", "张三", kSpxsW1, -5, -25, 0, 0, 0});
    addRow({"cj", "CJ2502090001", "2025-02-09", "A", "S2", "张三", kSpxsW1, 5, 30, 0, 0, 0});
    addRow({"cj", "CJ2502100001", "2025-02-10", "A", "S3", "李四", kSpxsW2, 10, 45, 5.85, 0, 0});
    addRow({"cj", "CJ2502120001", "2025-02-12", "B", "S9", "张三", kSpxsW1, 10, 60, 0, 0, 0});
    addRow({"cj", "CJ2502130001", "2025-02-13", "D", "S1", "张三", kSpxsW1, 2, 20, 0, 0, 0});
    addRow({"cj", "CJ2502140001", "2025-02-14", "00000000", "S1", "张三", kSpxsW1, 1, -5, 0, 0, 0});
    addRow({"cj", "CJ2502280001", "2025-02-28 23:30:00", "C", "S2", "张三", kSpxsW1, 3, 9, 0, 0, 0});
    addRow({"cj", "CJ2503020001", "2025-03-02", "A", "S1", "张三", kSpxsW1, 100, 500, 0, 0, 0});
    // The partner of a purchase row is a supplier; S9 has left the supplier table.
    ExecSql("update tzb_goodslist set ghs_name=coalesce((select ghs_name from tzb_ghsxx s "
            "where s.ghs_sn=tzb_goodslist.ghs_sn),'旧供货商') where gl_flag in ('cj','ct')");
  }
};
