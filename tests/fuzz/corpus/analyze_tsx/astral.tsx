function 😀a() { b(); }
function* gen() {}
const a = () => 1, B = () => 2;