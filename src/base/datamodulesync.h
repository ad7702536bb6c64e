#pragma once
// Counts the flushes (xSync calls) that SQLite asks of the file system, by wrapping the default
// file-system layer of the process. For benchmarks and tests that check what a commit costs;
// the programs never install it. Install before the first connection is opened: connections
// opened earlier keep the layer they were opened with.
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace syncCount {

inline std::atomic<long>& Counter() {
  static std::atomic<long> n{0};
  return n;
}
inline long Flushes() { return Counter().load(); }

namespace detail {
struct File {
  sqlite3_file base;
  sqlite3_file* real;  // the wrapped layer's file, allocated right behind this struct
};
inline sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
inline sqlite3_vfs*& Inner() {
  static sqlite3_vfs* v = nullptr;
  return v;
}

inline int Close(sqlite3_file* f) { return R(f)->pMethods ? R(f)->pMethods->xClose(R(f)) : SQLITE_OK; }
inline int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return R(f)->pMethods->xRead(R(f), b, n, o); }
inline int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  return R(f)->pMethods->xWrite(R(f), b, n, o);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 s) { return R(f)->pMethods->xTruncate(R(f), s); }
inline int Sync(sqlite3_file* f, int flags) {
  ++Counter();
  return R(f)->pMethods->xSync(R(f), flags);
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* s) { return R(f)->pMethods->xFileSize(R(f), s); }
inline int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
inline int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
inline int CheckReservedLock(sqlite3_file* f, int* r) { return R(f)->pMethods->xCheckReservedLock(R(f), r); }
inline int FileControl(sqlite3_file* f, int op, void* a) { return R(f)->pMethods->xFileControl(R(f), op, a); }
inline int SectorSize(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
inline int DeviceCharacteristics(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
inline int ShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
  return R(f)->pMethods->xShmMap(R(f), i, sz, ext, p);
}
inline int ShmLock(sqlite3_file* f, int o, int n, int fl) { return R(f)->pMethods->xShmLock(R(f), o, n, fl); }
inline void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
inline int ShmUnmap(sqlite3_file* f, int d) { return R(f)->pMethods->xShmUnmap(R(f), d); }
inline int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return R(f)->pMethods->xFetch(R(f), o, n, p); }
inline int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return R(f)->pMethods->xUnfetch(R(f), o, p); }

inline const sqlite3_io_methods kMethods = {3,          Close,      Read,        Write,     Truncate,  Sync,
                                            FileSize,   Lock,       Unlock,      CheckReservedLock,    FileControl,
                                            SectorSize, DeviceCharacteristics,   ShmMap,    ShmLock,   ShmBarrier,
                                            ShmUnmap,   Fetch,      Unfetch};

inline int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
  File* w = reinterpret_cast<File*>(f);
  w->real = reinterpret_cast<sqlite3_file*>(w + 1);
  const int rc = Inner()->xOpen(Inner(), name, w->real, flags, out);
  w->base.pMethods = rc == SQLITE_OK && w->real->pMethods ? &kMethods : nullptr;
  return rc;
}
}  // namespace detail

// Makes the counting layer the default (once per process).
inline void Install() {
  static sqlite3_vfs wrapper;
  if (detail::Inner()) return;
  sqlite3_initialize();
  detail::Inner() = sqlite3_vfs_find(nullptr);
  wrapper = *detail::Inner();  // every other call goes to the wrapped layer as it is
  wrapper.zName = "qw-synccount";
  wrapper.szOsFile = int(sizeof(detail::File)) + detail::Inner()->szOsFile;
  wrapper.xOpen = detail::Open;
  wrapper.pNext = nullptr;
  sqlite3_vfs_register(&wrapper, 1);
}

}  // namespace syncCount
