#!/usr/bin/python3
"""Packs a folder into a .tar.gz or a .zip that is the same, byte for byte, wherever and
whenever it is made from the same files: names sorted, every time SOURCE_DATE_EPOCH's,
owner root, modes 0755 (folders and programs) or 0644, no name or time in the gzip header.

Usage: dist/pack.py ARCHIVE.tar.gz|ARCHIVE.zip TOP FOLDER
    puts FOLDER's files in the archive under TOP/.
"""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def entries(folder):
    """(name relative to `folder`, path, is_dir, is_program) of everything in it, sorted."""
    found = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(dirs + files):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder).replace(os.sep, "/")
            if os.path.islink(path):
                sys.exit(f"pack: {path} is a symbolic link; only files and folders are packed")
            is_dir = os.path.isdir(path)
            found.append((rel, path, is_dir, is_dir or os.access(path, os.X_OK)))
    return sorted(found)


def pack_tar(archive, listing, epoch):
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, path, is_dir, is_program in listing:
            info = tarfile.TarInfo(name)
            info.mtime = epoch
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            info.mode = 0o755 if is_program else 0o644
            if is_dir:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = os.path.getsize(path)
                with open(path, "rb") as f:
                    tar.addfile(info, f)
    with open(archive, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as gz:
            gz.write(data.getvalue())


def pack_zip(archive, listing, epoch):
    # A zip's times are local times of day without a zone, from 1980 on: given in UTC.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, path, is_dir, is_program in listing:
            info = zipfile.ZipInfo(name + "/" if is_dir else name, date_time=stamp)
            info.create_system = 3  # Unix, so that the modes below are read
            mode = 0o755 if is_program else 0o644
            if is_dir:
                info.external_attr = (0o40000 | mode) << 16 | 0x10
                z.writestr(info, b"")
            else:
                info.external_attr = (0o100000 | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    z.writestr(info, f.read())


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    archive, top, folder = argv
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch or not epoch.isdigit():
        sys.exit("pack: SOURCE_DATE_EPOCH must be set to a time in seconds")
    listing = [(top, None, True, True)] + [(f"{top}/{rel}", path, is_dir, is_program)
                                           for rel, path, is_dir, is_program in entries(folder)]
    if archive.endswith(".tar.gz"):
        pack_tar(archive, listing, int(epoch))
    elif archive.endswith(".zip"):
        pack_zip(archive, listing, int(epoch))
    else:
        sys.exit(f"pack: {archive}: only .tar.gz and .zip")


if __name__ == "__main__":
    main(sys.argv[1:])
