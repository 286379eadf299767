"""Renames one exported symbol of a one-symbol library built with a single-bucket hash table,
where a name's hash does not take part in the look-up. Both names have the same length."""
import sys

path, old, new = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
assert len(old) == len(new)
with open(path, "rb") as f:
    data = f.read()
assert old in data, "symbol not found"
with open(path, "wb") as f:
    f.write(data.replace(old, new))
