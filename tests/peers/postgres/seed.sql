-- Seed data of exam 2026. Tests that write use rooms, control texts or exams of their own, so
-- that tests running side by side never see each other's rows.
set search_path = qy, public, oracle;

insert into tkm (testh, kmh, mc, dtkface) values
  (2026, '01', '语文', 2),
  (2026, '02', '数学', 1),
  (2026, 'q''', '引号科', 1),
  (2027, '01', '英语', 4);

insert into tscanuser (userid, pwd, xm, lb, testh, kmh) values
  ('scan01', 'secret01', '张三', 1, 2026, '01'),
  ('nokm', 'pw', '李四', 1, 2026, '99'),
  ('nofile', 'pw', '王五', 3, 2026, '02'),
  ('o''brien', 'pw''x', '引号', 1, 2026, 'q''');

-- The main template is 2500 bytes: bytes (i * 7 + 3) mod 256 for i = 0 .. 2499.
insert into tsosfiles (testh, kmh, fn, nr)
select 2026, '01', 'scan01.mb',
       decode(string_agg(lpad(to_hex((i * 7 + 3) % 256), 2, '0'), '' order by i), 'hex')
from generate_series(0, 2499) as i;
insert into tsosfiles (testh, kmh, fn, nr) values
  (2026, '01', 'scan01.cq', convert_to('[CQ]', 'UTF8')),
  (2026, 'q''', 'q.mb', '\x00ff00ff'::bytea);

insert into tomrform (testh, kmh, formname, fieldname, x0, y0, x1, y1, ty, exclude, readorder, markshape,
                      marktype, markhold, unmarkhold, confidence, unmarkvalue, rc, cc, valuestr,
                      image_x, image_y, image_width, image_height) values
  (2026, '01', 'page1', 'ksh', 10, 20, 110, 220, 1, 5, 1, 2, 3, 60, 30, 90, '-', 10, 8, '0123456789', 1, 2, 300, 400),
  (2026, '01', 'page1', 'kg', 11, 21, 111, 221, 2, 0, 2, 2, 3, 61, 31, 91, '', 20, 4, 'ABCD', 5, 6, 700, 800),
  (2026, '01', 'page2', 'zg', 12, 22, 112, 222, 3, 1, 3, 1, 1, 62, 32, 92, null, 1, 1, null, 0, 0, 0, 0),
  (2026, 'q''', 'only', 'f', 1, 1, 2, 2, 1, 0, 1, 1, 1, 1, 1, 1, '', 1, 1, '', 1, 1, 1, 1);

insert into tkmzgcqk (testh, kmh, dth, kno, pageno, x1, y1, x2, y2) values
  (2026, '01', '21', 1, 2, 5, 6, 7, 8),
  (2026, '01', '13', 2, 1, 50, 60, 70, 80),
  (2026, '01', '13', 1, 1, 10, 20, 30, 40),
  (2026, '02', '1', 1, 1, 1, 1, 2, 2);

insert into tsssm (testh, kmh, ssh, isscaned) values
  (2026, '01', '101', 1),
  (2026, '01', '102', 0);

insert into tkssj (testh, kmh, ssh, zwh, ksh, xm, abcard) values
  (2026, '01', '101', 3, '20230003', '丙', 'B'),
  (2026, '01', '101', 1, '20230001', '甲', 'A'),
  (2026, '01', '101', 2, '20230002', '乙', 'A'),
  (2026, '01', '102', 1, '20230101', '丁', 'A');

insert into ttmpscandata (testh, kmh, ssh, zwh, ksh, xm, ab, kgstr, qkflag, scanstatus, scanschedule,
                          kgstr1248, msg, bh) values
  (2026, '01', '101', 2, '20230002', '乙', 'A', 'BC', '0', '已扫描', '2/2', '0110', '备注', 101),
  (2026, '01', '101', 1, '20230001', '甲', 'A', 'AD', '1', '缺考', '0/2', '1001', null, 101);
