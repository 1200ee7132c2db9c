def f(:
  return ((((
class