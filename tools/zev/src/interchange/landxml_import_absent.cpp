// This build has no libxml2 (the web page's WebAssembly): a LandXML file is refused with a message.
#include "base/errors.hpp"
#include "interchange/landxml_import.hpp"

namespace zev::cli::landxml {

namespace {

[[noreturn]] void refuse()
{
    throw InputError("this build of zev reads no LandXML (it was built without libxml2): import "
                     "the file with the zev command");
}

}  // namespace

swmm::ImportedProject readLandXml(ByteSource &) { refuse(); }

swmm::ImportedProject importLandXml(const std::filesystem::path &) { refuse(); }

}  // namespace zev::cli::landxml
