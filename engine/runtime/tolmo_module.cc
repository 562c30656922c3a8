#include "engine/runtime/tolmo_module.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cassert>
#include <cerrno>
#include <cstdio>

namespace {

bool isDataSuffix(const std::string& suffix) { return suffix.find(".dat") != std::string::npos; }

bool isPlotSuffix(const std::string& suffix) { return suffix.find(".vkplot") != std::string::npos; }

bool makeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

}  // namespace

CTolmoModule::CTolmoModule(const std::vector<std::string>& folders, CReportManager* clock)
    : m_folders(folders),
      m_clock(clock),
      m_textOpenMode(std::ios::out | std::ios::app),
      m_dataOpenMode(std::ios::out | std::ios::trunc | std::ios::binary) {
  assert(clock != nullptr);
}

CTolmoModule::~CTolmoModule() { closeOutputStreams(); }

void CTolmoModule::beforeCloseFile(const std::string&) {}

void CTolmoModule::afterOpenFile(const std::string&) {}

void CTolmoModule::clearDayData() {}

void CTolmoModule::addOutputStream(const std::string& suffix, bool notify) {
  if (m_streams.count(suffix) != 0) return;
  std::vector<std::unique_ptr<std::ofstream>>& streams = m_streams[suffix];
  for (const std::string& folder : m_folders) {
    streams.push_back(std::make_unique<std::ofstream>());
    openStream(suffix, folder, streams.back().get());
  }
  if (notify) afterOpenFile(suffix);
}

std::vector<std::ofstream*> CTolmoModule::getOutputStreams(const std::string& suffix) const {
  std::vector<std::ofstream*> result;
  for (const std::unique_ptr<std::ofstream>& stream : m_streams.at(suffix)) {
    result.push_back(stream.get());
  }
  return result;
}

void CTolmoModule::checkAndUpdateOutputPath() {
  if (m_clock->isTime2ChangeReport()) switchOutputFiles();
}

void CTolmoModule::switchOutputFiles() {
  // The map keeps suffixes in ascending order, so "_TolmoT.dat" is switched before
  // "_TolmoT.tol".
  for (auto& [suffix, streams] : m_streams) switchSuffix(suffix, streams);
  // The hooks have written the old day into every day file, so its data is no longer needed;
  // clearing it here keeps a service that runs for months from piling up day after day.
  clearDayData();
}

void CTolmoModule::closeOutputStreams() {
  for (auto& entry : m_streams) {
    for (std::unique_ptr<std::ofstream>& stream : entry.second) {
      if (stream->is_open()) stream->close();
    }
  }
}

std::string CTolmoModule::formOutputDirByMonth() const {
  const tm now = m_clock->getCurrentTime();
  char name[64];
  std::snprintf(name, sizeof name, "%s%d_%04d_%02d", m_prefix.c_str(), m_unitNumber,
                now.tm_year + 1900, now.tm_mon + 1);
  return name;
}

std::string CTolmoModule::formOutputFilePrefix() const {
  const tm now = m_clock->getCurrentTime();
  char name[64];
  std::snprintf(name, sizeof name, "%s%d_%04d_%02d_%02d", m_prefix.c_str(), m_unitNumber,
                now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  return name;
}

std::string CTolmoModule::getPrefix() const { return m_prefix + std::to_string(m_unitNumber); }

void CTolmoModule::switchSuffix(const std::string& suffix,
                                std::vector<std::unique_ptr<std::ofstream>>& streams) {
  bool any_open = false;
  for (const std::unique_ptr<std::ofstream>& stream : streams) any_open |= stream->is_open();
  if (any_open) beforeCloseFile(suffix);
  for (std::unique_ptr<std::ofstream>& stream : streams) {
    if (stream->is_open()) stream->close();
    stream->clear();  // forget a failed close: the stream starts the new day afresh
  }
  // The same stream objects are reopened, so pointers handed out by getOutputStreams stay valid.
  for (std::size_t i = 0; i < streams.size(); ++i) {
    openStream(suffix, m_folders[i], streams[i].get());
  }
  if (isDataSuffix(suffix) || isPlotSuffix(suffix)) afterOpenFile(suffix);
}

void CTolmoModule::openStream(const std::string& suffix, const std::string& folder,
                              std::ofstream* stream) const {
  const std::ios::openmode mode = isDataSuffix(suffix) ? m_dataOpenMode : m_textOpenMode;
  // A failed open is left as it is: the stream stays failed and swallows every write.
  stream->open(placeFile(suffix, folder), mode);
}

std::string CTolmoModule::placeFile(const std::string& suffix, const std::string& folder) const {
  // Plot files go directly into the output folder, everything else into the month directory.
  std::string dir = isPlotSuffix(suffix) ? folder : folder + "/" + formOutputDirByMonth();
  if (!isDirExist(dir) && !makePath(dir)) dir = folder;
  return dir + "/" + formOutputFilePrefix() + suffix;
}

bool isDirExist(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makePath(const std::string& path) {
  if (makeDir(path)) return true;
  if (errno == EEXIST) return isDirExist(path);
  if (errno != ENOENT) return false;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || !makePath(path.substr(0, slash))) return false;
  // A path ending in "/" names the parent just created, so an existing directory counts too.
  return makeDir(path) || (errno == EEXIST && isDirExist(path));
}
