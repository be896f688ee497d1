"""Refusals of inputs, and the way a value is shown in their messages.

Every input the binding refuses (a project file, an element, a parameter, a formula argument) is
refused with an InputError, a ValueError: its message says where (file, line and column, or the
element and field) and what was found. A value is quoted only as a short excerpt with its control
characters escaped, so that a message never carries a whole file, a whole environment or a
terminal control sequence.
"""

__all__ = ["InputError", "InputTypeError", "excerpt", "shown"]

EXCERPT_CHARACTERS = 40  # longest quotation of a value in a message

_CONTROL = {code: f"\\x{code:02x}" for code in (*range(0x20), 0x7F, *range(0x80, 0xA0))}
_CONTROL.update({ord("\n"): "\\n", ord("\r"): "\\r", ord("\t"): "\\t"})


class InputError(ValueError):
    """An input the binding or the library cannot use; the message says where and why.

    `source` is the file the input came from, when it came from one.
    """

    def __init__(self, message, source=None):
        super().__init__(message)
        self.source = source


class InputTypeError(InputError, TypeError):
    """A value of the wrong Python type (text where a number goes, a bool for an integer)."""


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
