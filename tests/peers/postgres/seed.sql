set search_path = qy, public, oracle;
select 1;
