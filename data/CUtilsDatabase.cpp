// CUtils::ConnectDatabase lives in the data library: it needs the connection wrapper, and the
// common library does not link the data layer.
#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/CAdoConnection.h"

int CUtils::ConnectDatabase(std::string& error, CAdoConnection& connection) {
    // The database kind is always "oracle": the data source of the settings is an ODBC data source.
    if (connection.ConnectOracle(CParam::dbsrc, CParam::dbuser, CParam::dbpwd, -1))
        return 1;
    error = "连接数据库失败";
    return -20;
}
