-- The two save procedures, as test doubles: each call records its arguments in
-- tproccall (inside the caller's transaction) and answers vret = 1. A row of
-- tprocfail makes the n-th call under one control text answer another code, so
-- a test can make any row of a save fail without touching other tests.
set search_path = qy, public, oracle;

create table tproccall (
  seq       serial primary key,
  proc      varchar(30),
  vctrlstr  varchar(24), vopr varchar(12), vmgr varchar(12),
  vtesth    integer, vkmh varchar(2), vbh integer,
  vksh      varchar(12), vzwh integer, vkganswer varchar(256),
  vqkflag   integer, vabcard varchar(2), vsmnote varchar(56),
  vcnt      integer, vcnt0 integer, vupdate integer, vcommit_b integer
);

create table tprocfail (
  vctrlstr varchar(24) primary key,
  fail_at  integer not null,
  code     integer not null,
  calls    integer not null default 0
);

-- Counts the call under its control text; the code to answer (1 unless told).
create function proc_answer(p_ctrl varchar) returns integer language plpgsql as $$
declare
  f tprocfail%rowtype;
begin
  update tprocfail set calls = calls + 1 where vctrlstr = p_ctrl returning * into f;
  if found and f.calls = f.fail_at then
    return f.code;
  end if;
  return 1;
end $$;

create function f_scan_ks_of_b(
  vctrlstr varchar, vopr varchar, vmgr varchar, vtesth integer, vkmh varchar, vbh integer,
  vksh varchar, vzwh integer, vkganswer varchar, vqkflag integer, vabcard varchar,
  vsmnote varchar, vcnt integer, vcnt0 integer, vupdate integer, vcommit_b integer,
  out vret integer) language plpgsql as $$
begin
  vret := proc_answer(vctrlstr);
  if vret = 1 then
    insert into tproccall (proc, vctrlstr, vopr, vmgr, vtesth, vkmh, vbh, vksh, vzwh, vkganswer,
                           vqkflag, vabcard, vsmnote, vcnt, vcnt0, vupdate, vcommit_b)
    values ('f_scan_ks_of_b', vctrlstr, vopr, vmgr, vtesth, vkmh, vbh, vksh, vzwh, vkganswer,
            vqkflag, vabcard, vsmnote, vcnt, vcnt0, vupdate, vcommit_b);
  end if;
end $$;

create function f_rescan_one_ks(
  vctrlstr varchar, vopr varchar, vmgr varchar, vtesth integer, vkmh varchar, vbh integer,
  vksh varchar, vzwh integer, vkganswer varchar, vabcard varchar, vsmnote varchar,
  out vret integer) language plpgsql as $$
begin
  vret := proc_answer(vctrlstr);
  if vret = 1 then
    insert into tproccall (proc, vctrlstr, vopr, vmgr, vtesth, vkmh, vbh, vksh, vzwh, vkganswer,
                           vabcard, vsmnote)
    values ('f_rescan_one_ks', vctrlstr, vopr, vmgr, vtesth, vkmh, vbh, vksh, vzwh, vkganswer,
            vabcard, vsmnote);
  end if;
end $$;
