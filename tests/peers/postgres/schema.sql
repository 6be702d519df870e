-- Tables of the marking system's schema qy that the direct-database client reads
-- and writes. Column types follow the production database: numbers where the
-- client reads integers, character columns where it reads texts.
create schema qy;
set search_path = qy, public, oracle;

create table tscanuser (
  userid varchar(12) primary key,
  pwd    varchar(32),
  xm     varchar(40),
  lb     numeric(4),
  testh  numeric(8),
  kmh    varchar(4)
);

create table tkm (
  testh   numeric(8) not null,
  kmh     varchar(4) not null,
  mc      varchar(40),
  dtkface numeric(4),
  primary key (testh, kmh)
);

create table tsosfiles (
  testh numeric(8) not null,
  kmh   varchar(4) not null,
  fn    varchar(100) not null,
  nr    bytea
);

create table tomrform (
  testh        numeric(8) not null,
  kmh          varchar(4) not null,
  formname     varchar(40),
  fieldname    varchar(40),
  x0 numeric(6), y0 numeric(6), x1 numeric(6), y1 numeric(6),
  ty           numeric(4),
  exclude      numeric(4),
  readorder    numeric(4),
  markshape    numeric(4),
  marktype     numeric(4),
  markhold     numeric(6),
  unmarkhold   numeric(6),
  confidence   numeric(6),
  unmarkvalue  varchar(20),
  rc numeric(6), cc numeric(6),
  valuestr     varchar(200),
  image_x numeric(6), image_y numeric(6), image_width numeric(6), image_height numeric(6),
  seq          serial
);

create table tkmzgcqk (
  testh  numeric(8) not null,
  kmh    varchar(4) not null,
  dth    varchar(20),
  kno    numeric(4),
  pageno numeric(4),
  x1 numeric(6), y1 numeric(6), x2 numeric(6), y2 numeric(6)
);

create table tsssm (
  testh    numeric(8) not null,
  kmh      varchar(4) not null,
  ssh      varchar(8) not null,
  isscaned numeric(2),
  primary key (testh, kmh, ssh)
);

create table tkssj (
  testh  numeric(8) not null,
  kmh    varchar(4) not null,
  ssh    varchar(8) not null,
  zwh    numeric(4),
  ksh    varchar(20),
  xm     varchar(40),
  abcard varchar(2)
);

create table ttmpscandata (
  testh        numeric(8) not null,
  kmh          varchar(4) not null,
  ssh          varchar(8) not null,
  zwh          numeric(4),
  ksh          varchar(20),
  xm           varchar(40),
  ab           varchar(2),
  kgstr        varchar(512),
  qkflag       varchar(2),
  scanstatus   varchar(20),
  scanschedule varchar(20),
  kgstr1248    varchar(512),
  msg          varchar(100),
  bh           numeric(8)
);
