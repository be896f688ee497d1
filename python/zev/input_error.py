"""Refusals of inputs, and the way a value is shown in the messages the package writes itself.

A project, an element or a value the host library refuses (class 1 of its results) is raised as
an InputError, a ValueError, carrying the parts of the library's message: the file, line and
column, the element's id and name, the field. The few inputs the package refuses itself, before
the library sees them (a formula argument outside 32 bits, a Python value that has no JSON form),
are InputErrors too, their value quoted as a short excerpt with its control characters escaped.
"""

__all__ = ["InputError", "InputTypeError", "excerpt", "shown"]

EXCERPT_CHARACTERS = 40  # longest quotation of a value in a message

_CONTROL = {code: f"\\x{code:02x}" for code in (*range(0x20), 0x7F, *range(0x80, 0xA0))}
_CONTROL.update({ord("\n"): "\\n", ord("\r"): "\\r", ord("\t"): "\\t"})


class InputError(ValueError):
    """An input that cannot be used; str() says where and why, as the zev command says it.

    The parts, where the message has them (else None, or "" for text): `file` (the project or
    its element CSV, as messages name it), `line` and `column` (from 1; the column in bytes),
    `element` (the element's id), `element_name` (the engineer's name of it), `field` (the
    field or key, such as "slope").
    """

    def __init__(self, message, *, file="", line=None, column=None, element=None,
                 element_name="", field=""):
        super().__init__(message)
        self.file = file
        self.line = line
        self.column = column
        self.element = element
        self.element_name = element_name
        self.field = field

    @property
    def source(self):
        """The file the input came from ("" when it came from none)."""
        return self.file


class InputTypeError(InputError, TypeError):
    """A Python value of the wrong type (text where a number goes, an object with no JSON form)."""


def shown(text):
    """`text` with its control characters escaped, safe to print to a terminal."""
    return str(text).translate(_CONTROL)


def excerpt(value):
    """A short quotation of `value` for a message: its repr, cut to a few dozen characters."""
    if isinstance(value, (bytes, bytearray)):
        value = bytes(value[:EXCERPT_CHARACTERS + 1])
    elif isinstance(value, str):
        value = value[:EXCERPT_CHARACTERS + 1]
    text = shown(_short_repr(value))
    if len(text) > EXCERPT_CHARACTERS:
        text = text[:EXCERPT_CHARACTERS - 3] + "..."
    return text


def _short_repr(value):
    """The repr of a value, without building the repr of a huge or deeply nested container."""
    if isinstance(value, (list, tuple, dict, set)):
        items = value.values() if isinstance(value, dict) else value
        small = len(value) <= 8 and all(_is_small_scalar(item) for item in items)
        count = f"{len(value)} item" + ("" if len(value) == 1 else "s")
        return repr(value) if small else f"<a {type(value).__name__} of {count}>"
    return repr(value)


def _is_small_scalar(value):
    if isinstance(value, (str, bytes)):
        return len(value) <= EXCERPT_CHARACTERS
    return isinstance(value, (int, float, type(None)))
