// This build has no GDAL: the GIS import is refused with a message that says how to get it.
#include "base/errors.hpp"
#include "interchange/gis_import.hpp"

namespace zev::cli::gis {

bool gisImportBuilt() { return false; }

ImportedNetwork importGisNetwork(const ImportRequest &)
{
    throw InputError("this zev was built without GDAL, so it cannot read GIS layers: install "
                     "GDAL's development files (Debian: libgdal-dev) and build again");
}

}  // namespace zev::cli::gis
