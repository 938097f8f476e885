#!/usr/bin/python3
"""A FUSE file system that shows the files of a folder and serves their
contents, but reports the size 0 for every file, as some network and cloud
mounts and the files under /proc do. Reads go straight to the files
(direct_io), so that a reader gets the contents whatever the size says.

    zero_size_fs.py FOLDER MOUNTPOINT     (runs until unmounted)
"""
import errno
import os
import sys

import fusepy


class ZeroSize(fusepy.Operations):
    def __init__(self, root):
        self.root = root

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path, fh=None):
        st = os.lstat(self._path(path))
        attributes = {key: getattr(st, key) for key in
                      ("st_mode", "st_nlink", "st_uid", "st_gid", "st_atime", "st_mtime", "st_ctime", "st_ino")}
        attributes["st_size"] = 0 if os.path.isfile(self._path(path)) else st.st_size
        return attributes

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        return os.open(self._path(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_RDWR | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(self._path(path), length)

    def release(self, path, fh):
        os.close(fh)

    def fsync(self, path, datasync, fh):
        os.fsync(fh)

    def unlink(self, path):
        os.unlink(self._path(path))

    def rename(self, old, new):
        os.rename(self._path(old), self._path(new))

    def link(self, target, source):
        raise fusepy.FuseOSError(errno.EPERM)

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._path(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._path(path), times)

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        return {key: getattr(st, key) for key in
                ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
                 "f_frsize", "f_namemax")}


if __name__ == "__main__":
    fusepy.FUSE(ZeroSize(sys.argv[1]), sys.argv[2], foreground=True, direct_io=True, nothreads=True)
