export function formatPrice(cents: number): string {
  return `${(cents / 100).toFixed(2)} €`;
}

export function sumCents(values: number[]): number {
  return values.reduce((total, value) => total + value, 0);
}
