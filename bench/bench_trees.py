"""The folders the window benchmarks add: made once, kept under $TMPDIR."""
import os


def make_tree(root, folders, files_each, sized=False):
    """folders folders of files_each empty files each ("file 00000.txt"), or
    sparse files of 0 to 1 MB (spread evenly, the same sizes each time)."""
    mark = os.path.join(root, ".complete")
    if os.path.exists(mark):
        return root
    os.makedirs(root, exist_ok=True)
    for d in range(folders):
        folder = os.path.join(root, f"d{d:04d}")
        os.makedirs(folder, exist_ok=True)
        for f in range(files_each):
            with open(os.path.join(folder, f"file {f:05d}.txt"), "wb") as out:
                if sized:
                    out.truncate((d * files_each + f) * 2654435761 % (1 << 20))
    open(mark, "wb").close()
    return root
