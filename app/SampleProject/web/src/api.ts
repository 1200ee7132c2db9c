export interface CartLine {
  sku: string;
  cents: number;
  quantity: number;
}

export async function fetchCart(id: string): Promise<CartLine[]> {
  const response = await fetch(`/api/carts/${id}`);
  return parseCart(await response.json());
}

function parseCart(body: { lines: CartLine[] }): CartLine[] {
  return body.lines;
}
