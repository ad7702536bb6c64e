#pragma once
// The goods sales fixture with suppliers and customers described: purchases and a purchase
// return of A from S1, a purchase of A from S2, a purchase of B (whose recorded supplier is
// gone), a blocked supplier without figures; zones and types on suppliers and customers.
#include "spxsfixture.h"

class SpxsPartnerFixture : public SpxsFixture {
protected:
  void SetUp() override {
    SpxsFixture::SetUp();
    ExecSql("insert into tzb_ghsxx (ghs_sn, ghs_name, ghs_forbid, z_name, gt_name) "
            "values ('S3','停用供货商',1,'省会地区','A级供货商')");
    ExecSql("update tzb_ghsxx set z_name='地市区域', gt_name='B级供货商' where ghs_sn='S1'");
    ExecSql("update tzb_khxx set z_name='省会地区', kt_sn='1001' where kh_sn='K1'");
    ExecSql("update tzb_khxx set z_name='地市区域', kt_sn='1002' where kh_sn='K2'");
    // The base fixture bought 50 of A from S1 on the 4th.
    addRow({"ct", "CT2502070001", "2025-02-07", "A", "S1", "张三", kSpxsW1, -5, -25, 0, 0, 0});
    addRow({"cj", "CJ2502090001", "2025-02-09", "A", "S2", "张三", kSpxsW1, 5, 30, 0, 0, 0});
    addRow({"cj", "CJ2502080001", "2025-02-08", "B", "S2", "张三", kSpxsW2, 10, 60, 0, 0, 0});
    // Outside the period.
    addRow({"cj", "CJ2503020001", "2025-03-02", "A", "S1", "张三", kSpxsW1, 100, 500, 0, 0, 0});
    // The partner of a purchase row is a supplier.
    ExecSql("update tzb_goodslist set ghs_name=(select ghs_name from tzb_ghsxx s where s.ghs_sn=tzb_goodslist.ghs_sn) "
            "where gl_flag in ('cj','ct')");
  }
};
