// fstat for the unit tests under Node (NODERAWFS): emcc's own looks the descriptor's path up again,
// so a file deleted while open reads as missing and a file replaced on its path reads as the new
// one. This asks Node about the open descriptor itself, as the system does; SQLite sizes its
// database file through it.
mergeInto(LibraryManager.library, {
  __syscall_fstat64__deps: ["$SYSCALLS", "$FS", "$ERRNO_CODES"],
  __syscall_fstat64: function (fd, buf) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    if (stream.nfd === undefined) return SYSCALLS.doStat(FS.stat, stream.path, buf);
    return SYSCALLS.doStat(function () {
      try {
        return fs.fstatSync(stream.nfd);
      } catch (e) {
        if (e.code) throw new FS.ErrnoError(ERRNO_CODES[e.code]);
        throw e;
      }
    }, stream.path, buf);
  },
});
